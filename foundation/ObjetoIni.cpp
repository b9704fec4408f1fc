#include "foundation/ObjetoIni.h"

#include "platform/rtl/Strings.h"

using namespace Qt::Literals::StringLiterals;

TObjetoIni *ClObjetoIni = nullptr;

namespace TFuncGerais {

// The order is the one the parameters form lists, so its item index is the index here.
const std::array<QString, 27> VetUF = { u"AC"_s, u"AL"_s, u"AP"_s, u"AM"_s, u"BA"_s, u"CE"_s, u"DF"_s,
    u"ES"_s, u"GO"_s, u"MA"_s, u"MT"_s, u"MS"_s, u"MG"_s, u"PA"_s, u"PB"_s, u"PR"_s, u"PE"_s, u"PI"_s,
    u"RJ"_s, u"RN"_s, u"RS"_s, u"RO"_s, u"RR"_s, u"SC"_s, u"SP"_s, u"SE"_s, u"TO"_s };

QString EstadoUF(const QString &xUF_Destino)
{
    const int indice = rtl::StrToInt(xUF_Destino);
    // An index outside the table is refused like text that is not a number, so
    // callers stop at the same point in both cases.
    if (indice < 0 || indice >= int(VetUF.size()))
        throw rtl::EConvertError("'" + xUF_Destino.toStdString() + "' is not a valid state index (0 to 26)");
    return VetUF[std::size_t(indice)];
}

QString Gravacao()
{
    return ClObjetoIni ? ClObjetoIni->Gravacao : QString();
}

} // namespace TFuncGerais
