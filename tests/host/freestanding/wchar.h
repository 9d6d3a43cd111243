/* Stands in for the C library's <wchar.h> when the boundary header is checked for a 32-bit target without a
 * 32-bit C library: the header needs only wchar_t, which <stddef.h> gives. */
#include <stddef.h>
