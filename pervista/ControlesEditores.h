#pragma once

// The controls that the master-file editors and the badge form lay out the
// same way, and what they do with the routines' result texts.
#include "foundation/ColorButton.h"
#include "platform/vcl/ClickableImage.h"
#include "platform/vcl/Edit.h"

#include <QLabel>
#include <QPixmap>
#include <QString>

namespace Pervista {

// A routine's result text that tells a failure.
inline bool EhErro(const QString &resultado)
{
    return resultado.startsWith(QLatin1String("ERR"));
}

// Gives the field the focus with its text selected, as a field entered from
// the keyboard has it, so that the next value typed replaces the last one
// instead of being refused by a full field.
inline void Foca(QLineEdit *campo)
{
    campo->setFocus();
    campo->selectAll();
}

inline QLabel *Rotulo(const QString &nome, const QString &texto, const QRect &onde, QWidget *pai)
{
    auto *rotulo = new QLabel(texto, pai);
    rotulo->setObjectName(nome);
    rotulo->setGeometry(onde);
    return rotulo;
}

inline TColorButton *Botao(const QString &nome, const QString &texto, const QRect &onde, QWidget *pai)
{
    auto *botao = new TColorButton(texto, pai);
    botao->setObjectName(nome);
    botao->setGeometry(onde);
    return botao;
}

// An edit box that takes at most `limite` typed characters.
inline vcl::Edit *Campo(const QString &nome, int limite, const QRect &onde, QWidget *pai)
{
    auto *campo = new vcl::Edit(pai);
    campo->setObjectName(nome);
    campo->setGeometry(onde);
    campo->setTypingLimit(limite);
    return campo;
}

// The program's background picture over the whole client area, as "img1".
inline vcl::ClickableImage *Fundo(QWidget *form, const QSize &tamanho)
{
    auto *fundo = new vcl::ClickableImage(form);
    fundo->setObjectName(QStringLiteral("img1"));
    fundo->setGeometry(QRect(QPoint(0, 0), tamanho));
    fundo->setPicture(QPixmap(QStringLiteral(":/pervista/imagens/fundo.png")), true);
    return fundo;
}

} // namespace Pervista
