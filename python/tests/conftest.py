"""Shared fixtures of the nuvcalqpack tests."""
import numpy as np
import pytest

import nuvcalqpack as nuv


@pytest.fixture
def rng():
    return np.random.default_rng(20240611)


@pytest.fixture(autouse=True)
def clean_hooks():
    """Every test starts and ends without a progress callable and with the abort flag clear."""
    nuv.SetMathFeedBackProc(None)
    nuv.SetAbortMathProc(False)
    yield
    nuv.SetMathFeedBackProc(None)
    nuv.SetAbortMathProc(False)
