// Fixed-capacity texts and character sets, kept in platform/; this name still reaches them.
#pragma once

#include "platform/bounded_text.h"
