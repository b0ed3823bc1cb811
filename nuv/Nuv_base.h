// File: nuv/Nuv_base.h
// The base package: shared types, hooks, CRC-32, stream and text helpers.
#pragma once

#include "nuv/Nuv_platform.h"
#include "nuv/base/Crc32.h"
#include "nuv/base/Hooks.h"
#include "nuv/base/StreamHelpers.h"
#include "nuv/base/Strings.h"
#include "nuv/base/Types.h"
