// File: nuv/platform/export.h
// NUV_API marks the public API of the shared library; everything else stays hidden.
#pragma once

#if defined(NUV_STATIC_DEFINE)
#  define NUV_API
#elif defined(_WIN32)
#  if defined(NUV_BUILDING_LIBRARY)
#    define NUV_API __declspec(dllexport)
#  else
#    define NUV_API __declspec(dllimport)
#  endif
#else
#  define NUV_API __attribute__((visibility("default")))
#endif
