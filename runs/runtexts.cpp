/*
 * Appends the unit to the figure that FormatThreeDecimals makes.
 */
#include "runtexts.h"

#include "clocktext.h"

std::string ElapsedText(float seconds)
{
    return FormatThreeDecimals(seconds) + " seconds";
}
