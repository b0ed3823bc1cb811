// File: nuv/Nuv_base.h
// The base package: shared types, hooks, CRC-32, stream and text helpers, the ASC
// header reader, the bit field and colour conversions.
#pragma once

#include "nuv/Nuv_platform.h"
#include "nuv/base/AscHeader.h"
#include "nuv/base/Colors.h"
#include "nuv/base/Crc32.h"
#include "nuv/base/Hooks.h"
#include "nuv/base/StreamHelpers.h"
#include "nuv/base/Strings.h"
#include "nuv/base/TChangingComponent.h"
#include "nuv/base/TBitFld.h"
#include "nuv/base/Types.h"
