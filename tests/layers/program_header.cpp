// Compiled against the Linux program's layer, this builds; against the kit,
// which every program stands on, it must not: the kit knows no program.
#include "programs/linux/options.h"

HostOptions ProgramHeaderReached;
