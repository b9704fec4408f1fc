/*
 * Paints a vertical gradient once, at the form's current size, and lays it behind the controls as
 * a label that the form owns.
 */
#include "foundation/Fundo.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

void colocaFundo(QWidget *form)
{
    QPixmap figura(form->size());
    QPainter painter(&figura);
    QLinearGradient gradiente(0, 0, 0, figura.height());
    gradiente.setColorAt(0, QColor(223, 248, 249));
    gradiente.setColorAt(1, QColor(166, 206, 207));
    painter.fillRect(figura.rect(), gradiente);
    painter.end();

    auto *fundo = new QLabel(form);
    fundo->setObjectName(QStringLiteral("imgFundo"));
    fundo->setGeometry(form->rect());
    fundo->setScaledContents(true);
    fundo->setPixmap(figura);
    // Puts the label under the controls that already exist; later ones stack above it anyway.
    fundo->lower();
}
