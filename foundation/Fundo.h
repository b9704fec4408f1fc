#pragma once

class QWidget;

// The picture behind the controls of the foundation's forms, stretched over the
// whole client area (the form's size is set before): a soft gradient in the
// colours of the suite's grids.
void colocaFundo(QWidget *form);
