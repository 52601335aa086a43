#include "kit/offered_channel.h"

#include "platform/export.h"

// Declared exported first; the definition then carries the export.
KB_EXPORT HostChannel KnucklebrawlHostChannel;
HostChannel KnucklebrawlHostChannel{};
