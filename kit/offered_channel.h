// The host channel this program offers the module it loads
// (contract/host_channel.h): defined here, exported from the program under
// its contract name, found there by the module.
#pragma once

#include "contract/host_channel.h"

extern "C" HostChannel KnucklebrawlHostChannel;
