// Placeholder until channel identification is built.
#include "api/Identification.h"

void StopIdentifying(bool) {}
