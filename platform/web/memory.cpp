#include "platform/memory.h"

#include <malloc.h>

size_t HeapBytesInUse()
{
    return size_t(mallinfo().uordblks);
}
