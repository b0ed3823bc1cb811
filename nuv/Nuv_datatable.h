// File: nuv/Nuv_datatable.h
// Data tables: values with cell states, scale types, names and attributes.
#pragma once

#include "nuv/Nuv_matrix.h"
#include "nuv/datatable/TDataTable.h"
