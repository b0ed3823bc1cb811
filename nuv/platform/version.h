// File: nuv/platform/version.h
// The library's version, kept in this one place; the build reads it from here.
#pragma once

// Major, minor and patch number of the library.
#define NUV_VERSION_MAJOR 0
#define NUV_VERSION_MINOR 1
#define NUV_VERSION_PATCH 0
