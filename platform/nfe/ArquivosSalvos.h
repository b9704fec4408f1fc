#pragma once

// Where the component keeps the messages it exchanges with SEFAZ.

#include <QByteArray>
#include <QString>

#include "platform/nfe/Configuracoes.h"

namespace nfe::arquivos {

// The save folders: PathSalvar (empty: the program folder); PathEvento and
// PathInu, or PathSalvar when they are empty. Without a final separator.
QString pastaSalvar(const TConfiguracoes &configuracoes);
QString pastaEvento(const TConfiguracoes &configuracoes);
QString pastaInu(const TConfiguracoes &configuracoes);

// Keeps an exchanged message in a save folder with the component's XML
// declaration; the path written, or "" when none was. A file that cannot be
// written does not undo what SEFAZ already did: it is reported and the call
// goes on.
QString gravar(const QString &pasta, const QString &nome, const QByteArray &xml);
// The same when Geral.Salvar is on; "" otherwise.
QString salvar(
    const TConfiguracoes &configuracoes, const QString &pasta, const QString &nome, const QByteArray &xml);

} // namespace nfe::arquivos
