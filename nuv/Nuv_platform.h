// File: nuv/Nuv_platform.h
// The platform layer: objects and components, exceptions, events, streams, text
// files, the uniform random generator, runtime helpers and a minimal bitmap.
#pragma once

#include "nuv/platform/Clipboard.h"
#include "nuv/platform/Events.h"
#include "nuv/platform/Exceptions.h"
#include "nuv/platform/Geometry.h"
#include "nuv/platform/Random.h"
#include "nuv/platform/Runtime.h"
#include "nuv/platform/Simd.h"
#include "nuv/platform/Streams.h"
#include "nuv/platform/TBitmap.h"
#include "nuv/platform/TObject.h"
#include "nuv/platform/TextFile.h"
#include "nuv/platform/version.h"
