#pragma once

class QPrinter;

namespace designer {

class TrackDesign;

// Prints the design on one page: the picture at 50 pixels a cell with its grid lines, in black on white, fitted
// into the page, landscape when the design is wider than long. False when the printer could not be painted.
bool PrintTrackDesign(const TrackDesign &design, QPrinter &printer);

}  // namespace designer
