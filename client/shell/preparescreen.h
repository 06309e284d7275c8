#pragma once

class QWidget;

// Gives a screen the uniform look before it is shown: white edits with a grey frame and a
// yellow focus colour (red where a field was designed with red), Enter moving to the next field,
// Arial everywhere, title-coloured panels lightened and flattened, grids without border.
void PrepareScreen(QWidget *form);

// Marks an edit as designed with the red focus colour, which PrepareScreen keeps.
void SetRedFocusColor(QWidget *edit);
