/*
 * Appends records to text files line by line, copies one such file onto the end of another, and
 * parses a day key. Both writing routines go through acrescenta and differ in padding and in the
 * text they return.
 */
#include "posfiles/RegistrosProvisorios.h"

#include "foundation/FuncIdentificadores.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"

using namespace Qt::StringLiterals;

// Must hold the width before GravaProvisorio is called for "Cupons", which sizes each record by
// it.
int Public_Registro_Cupons = 0;

namespace TFuncGerais {

namespace {

// Anything thrown while writing (a line that cannot be had) is a failed write
// like any other; these routines report, never raise.
bool acrescenta(const QString &arquivo, const QString &linha)
{
    try {
        return rtl::appendTextLine(arquivo, linha);
    } catch (...) {
        return false;
    }
}

} // namespace

QString GravaProvisorio(const QString &wArq, const QString &lDados, const QString &wTipo)
{
    const QString registro
        = wTipo == u"Cupons"_s ? CompletaBrancosDireita(lDados, Public_Registro_Cupons) : lDados;
    return acrescenta(wArq, registro) ? u"OK"_s : u"ERR.Erro de Acesso. Gravar em Cupom Prov."_s;
}

QString GravaCupons2(const QString &yArq, const QString &lDados)
{
    return acrescenta(yArq, lDados) ? QString() : u"ERR.Erro de Acesso. Gravar em Cupom"_s;
}

void LeCupons(const QString &wArq, const QString &yArq)
{
    if (!rtl::fileExists(wArq))
        return;
    rtl::TextLineReader reader;
    if (!reader.open(wArq))
        return;
    QString linha;
    while (reader.readLine(linha))
        GravaCupons2(yArq, linha);
}

// Reorders the key to dd/mm/yyyy for StrToDate. The century is fixed at 20, so "991231" becomes
// 31/12/2099.
QDate Car_Dat(const QString &dData)
{
    return rtl::StrToDate(
        rtl::Copy(dData, 5, 2) + u'/' + rtl::Copy(dData, 3, 2) + u"/20"_s + rtl::Copy(dData, 1, 2));
}

} // namespace TFuncGerais
