#pragma once

#include <QDate>
#include <QString>

// Records written into day files of the terminals' formats, and the day key
// turned back into a date. The program offers them with the terminals' record
// width; none of its screens writes a day file.

// The width of a coupon-file record; Pervista's menu sets it to 103 at start.
extern int Public_Registro_Cupons;

namespace TFuncGerais {

// Appends lDados as one line to wArq, creating the file when missing. For the
// kind wTipo "Cupons" the record is first cut or blank-filled on the right to
// Public_Registro_Cupons characters; "Log", "Flash" (any other kind) write it
// unchanged. "OK", or "ERR.Erro de Acesso. Gravar em Cupom Prov." when the
// line could not be written.
QString GravaProvisorio(const QString &wArq, const QString &lDados, const QString &wTipo);

// Appends lDados unchanged as one line to yArq, creating it when missing. ""
// on success, "ERR.Erro de Acesso. Gravar em Cupom" when it could not be written.
QString GravaCupons2(const QString &yArq, const QString &lDados);

// Appends every line of wArq, in order, to yArq when wArq exists. A read that
// breaks off ends the copy; the lines copied so far stay.
void LeCupons(const QString &wArq, const QString &yArq);

// The date of a day key "yymmdd" ("240812" is 12/08/2024), the reverse of
// Dat_Car. A key that makes no valid date raises rtl::EConvertError.
QDate Car_Dat(const QString &dData);

} // namespace TFuncGerais
