#pragma once

class QLineEdit;

namespace ui {

// A line edit drawn as a plain rectangle: its base colour over the whole
// rectangle and a one-pixel border, in the highlight colour while it has the
// focus. The platform style draws a rounded, anti-aliased frame, which costs
// more than the text inside it, and leaves the corners to the panel behind,
// so that every change of the text repaints the panel too. Fields that change
// with each line of a sale use this one.
void usarMolduraSimples(QLineEdit* campo);

} // namespace ui
