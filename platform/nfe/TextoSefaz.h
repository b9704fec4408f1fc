#pragma once

// The forms in which SEFAZ's messages carry dates and text.

#include <QDateTime>
#include <QString>

#include "platform/nfe/Configuracoes.h"

namespace nfe {

// The date-time form of SEFAZ (TDateTimeUTC): "2026-12-21T10:15:00-03:00",
// written in dt's own offset.
QString formatarDataHoraUTC(const QDateTime &dt);
// Reads that form; invalid QDateTime when it does not parse.
QDateTime lerDataHoraUTC(const QString &s);
// Letters with accents become their base letter; other characters stay.
QString retirarAcentos(const QString &s);
// Text as the component writes it into a message: without accents when
// RetirarAcentos is on.
QString tratarTexto(const TGeralConf &geral, const QString &s);

} // namespace nfe
