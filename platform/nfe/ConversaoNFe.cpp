/*
 * Converts the NF-e enumerations to the text codes of the document and back. Most overloads only
 * pass their type to paraCodigo or deCodigo, which look it up in the Codigos table of that type,
 * where a code's position is the enumeration's ordinal. The environment and the emission type go
 * through the functions of Configuracoes instead. Reading a code reports failure by returning
 * false and leaves the target untouched, so a default set beforehand survives.
 */
#include "platform/nfe/ConversaoNFe.h"

#include <array>

namespace nfe {
namespace {

// Each enumeration's codes in the order of its values.
template <class E> struct Codigos;

// The table is looked up when the template is instantiated, so the specializations may follow
// below. An enumeration without one does not compile, because Codigos is only declared in general.
template <class E> QString paraCodigo(E valor)
{
    const auto &codigos = Codigos<E>::lista;
    // A negative ordinal becomes a very large index here, so the single comparison below refuses
    // both ends of the range.
    const auto i = static_cast<size_t>(valor);
    return i < codigos.size() ? QString::fromLatin1(codigos[i]) : QString();
}

// Returns the position of the first equal code as the value: for TpcnFinalidadeNFe, "4" is found
// at index 3 and gives ordinal 3.
template <class E> bool deCodigo(const QString &codigo, E &valor)
{
    const auto &codigos = Codigos<E>::lista;
    for (size_t i = 0; i < codigos.size(); ++i) {
        // The whole text must match: "0" does not find "00", and surrounding spaces are not
        // removed. An empty QString matches the "" entry in the tables that have one.
        if (codigo == QLatin1StringView(codigos[i])) {
            valor = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

// In all these tables a new code must go in at the same position as its value in the enumeration;
// inserting it elsewhere shifts the meaning of the codes after it.
template <> struct Codigos<TpcnIndicadorPagamento>
{
    static constexpr std::array<const char *, 3> lista { "0", "1", "2" };
};
template <> struct Codigos<TpcnTipoNFe>
{
    static constexpr std::array<const char *, 2> lista { "0", "1" };
};
template <> struct Codigos<TpcnFinalidadeNFe>
{
    // The codes start at 1, so each is one more than its ordinal.
    static constexpr std::array<const char *, 6> lista { "1", "2", "3", "4", "5", "6" };
};
template <> struct Codigos<TpcnTipoImpressao>
{
    static constexpr std::array<const char *, 6> lista { "0", "1", "2", "3", "4", "5" };
};
template <> struct Codigos<TpcnProcessoEmissao>
{
    static constexpr std::array<const char *, 4> lista { "0", "1", "2", "3" };
};
template <> struct Codigos<TpcnECFModRef>
{
    // Ordinal 0 stands for no code: it is written as empty text, and empty text is read back as
    // it.
    static constexpr std::array<const char *, 4> lista { "", "2B", "2C", "2D" };
};
template <> struct Codigos<TpcnCRT>
{
    static constexpr std::array<const char *, 4> lista { "1", "2", "3", "4" };
};
template <> struct Codigos<TpcnModalidadeFrete>
{
    // The last code breaks the sequence: ordinal 5 is "9", so the ordinal cannot be used as the
    // code.
    static constexpr std::array<const char *, 6> lista { "0", "1", "2", "3", "4", "9" };
};
template <> struct Codigos<TpcnIndicadorProcesso>
{
    // As with the freight codes, "5" to "8" do not exist and are refused on reading.
    static constexpr std::array<const char *, 6> lista { "0", "1", "2", "3", "4", "9" };
};
template <> struct Codigos<TpcnIndicadorTotal>
{
    static constexpr std::array<const char *, 2> lista { "0", "1" };
};
template <> struct Codigos<TpcnTipoOperacao>
{
    static constexpr std::array<const char *, 4> lista { "0", "1", "2", "3" };
};
template <> struct Codigos<TpcnCondicaoVeiculo>
{
    static constexpr std::array<const char *, 3> lista { "1", "2", "3" };
};
template <> struct Codigos<TpcnTipoArma>
{
    static constexpr std::array<const char *, 2> lista { "0", "1" };
};
template <> struct Codigos<TpcnOrigemMercadoria>
{
    static constexpr std::array<const char *, 9> lista { "0", "1", "2", "3", "4", "5", "6", "7", "8" };
};
template <> struct Codigos<TpcnCSTIcms>
{
    // Ordinal 0 is the empty code and the others have gaps: "00" is ordinal 1, "15" is 4 and "60"
    // is 12.
    static constexpr std::array<const char *, 16> lista { "", "00", "02", "10", "15", "20", "30", "40", "41",
        "50", "51", "53", "60", "61", "70", "90" };
};
template <> struct Codigos<TpcnCSOSNIcms>
{
    // "101" is ordinal 1 and "900" is ordinal 10.
    static constexpr std::array<const char *, 11> lista { "", "101", "102", "103", "201", "202", "203", "300",
        "400", "500", "900" };
};
template <> struct Codigos<TpcnDeterminacaoBaseIcms>
{
    // The empty entry shifts the digits by one: "0" is ordinal 1 and "3" is ordinal 4.
    static constexpr std::array<const char *, 5> lista { "", "0", "1", "2", "3" };
};
template <> struct Codigos<TpcnDeterminacaoBaseIcmsST>
{
    static constexpr std::array<const char *, 8> lista { "", "0", "1", "2", "3", "4", "5", "6" };
};
template <> struct Codigos<TpcnCSTIpi>
{
    // The run breaks twice: "05" is ordinal 6, "49" is 7, "55" is 13 and "99" is 14.
    static constexpr std::array<const char *, 15> lista { "", "00", "01", "02", "03", "04", "05", "49", "50",
        "51", "52", "53", "54", "55", "99" };
};
template <> struct Codigos<TpcnCSTPis>
{
    // "09" is ordinal 9, the last code that equals its position; "49" is 10 and "99" is 33.
    static constexpr std::array<const char *, 34> lista { "", "01", "02", "03", "04", "05", "06", "07", "08",
        "09", "49", "50", "51", "52", "53", "54", "55", "56", "60", "61", "62", "63", "64", "65", "66", "67",
        "70", "71", "72", "73", "74", "75", "98", "99" };
};
template <> struct Codigos<TpcnCSTCofins>
{
    // The same codes in the same order as for TpcnCSTPis, held apart because the enumeration type
    // selects the table.
    static constexpr std::array<const char *, 34> lista { "", "01", "02", "03", "04", "05", "06", "07", "08",
        "09", "49", "50", "51", "52", "53", "54", "55", "56", "60", "61", "62", "63", "64", "65", "66", "67",
        "70", "71", "72", "73", "74", "75", "98", "99" };
};
template <> struct Codigos<TpcnIndicadorISS>
{
    // With the empty entry at 0, each digit equals its ordinal; "0" itself is not a code.
    static constexpr std::array<const char *, 8> lista { "", "1", "2", "3", "4", "5", "6", "7" };
};

} // namespace

// Unlike the table conversions this gives no empty text: a value other than taHomologacao is
// written as "1".
QString TpAmbToStr(TpcnTipoAmbiente v)
{
    return QString::number(codigoAmbiente(v));
}

// An unlisted ordinal is not written as empty text either: 9 gives "10", which the reading
// overload refuses.
QString TpEmisToStr(TpcnTipoEmissao v)
{
    return QString::number(codigoTipoEmissao(v));
}

// Only the exact texts are taken; "01" or an empty text returns false.
bool StrToEnum(const QString &codigo, TpcnTipoAmbiente &valor)
{
    if (codigo == u"1")
        valor = taProducao;
    else if (codigo == u"2")
        valor = taHomologacao;
    else
        return false;
    return true;
}

bool StrToEnum(const QString &codigo, TpcnTipoEmissao &valor)
{
    // The layout's codes are 1 to 9; the component maps any other to normal.
    if (codigo.size() != 1 || codigo[0] < u'1' || codigo[0] > u'9')
        return false;
    // By now the text is one digit from 1 to 9, so toInt cannot fail and the fallback to teNormal
    // is not reached: "6" gives teSVCAN.
    valor = tipoEmissaoDoCodigo(codigo.toInt());
    return true;
}

// From here on the parameter's type selects the table, and an ordinal outside it gives empty text.
QString IndpagToStr(TpcnIndicadorPagamento v)
{
    return paraCodigo(v);
}

QString tpNFToStr(TpcnTipoNFe v)
{
    return paraCodigo(v);
}

QString FinNFeToStr(TpcnFinalidadeNFe v)
{
    return paraCodigo(v);
}

QString TpImpToStr(TpcnTipoImpressao v)
{
    return paraCodigo(v);
}

QString procEmiToStr(TpcnProcessoEmissao v)
{
    return paraCodigo(v);
}

QString ECFModRefToStr(TpcnECFModRef v)
{
    return paraCodigo(v);
}

QString CRTToStr(TpcnCRT v)
{
    return paraCodigo(v);
}

QString modFreteToStr(TpcnModalidadeFrete v)
{
    return paraCodigo(v);
}

QString indProcToStr(TpcnIndicadorProcesso v)
{
    return paraCodigo(v);
}

QString indTotToStr(TpcnIndicadorTotal v)
{
    return paraCodigo(v);
}

QString tpOPToStr(TpcnTipoOperacao v)
{
    return paraCodigo(v);
}

QString condVeicToStr(TpcnCondicaoVeiculo v)
{
    return paraCodigo(v);
}

QString tpArmaToStr(TpcnTipoArma v)
{
    return paraCodigo(v);
}

QString OrigToStr(TpcnOrigemMercadoria v)
{
    return paraCodigo(v);
}

// Empty text can mean ordinal 0 as well as an ordinal outside the table; the result alone does not
// tell them apart. The same holds for the other tables that begin with an empty code.
QString CSTICMSToStr(TpcnCSTIcms v)
{
    return paraCodigo(v);
}

QString CSOSNIcmsToStr(TpcnCSOSNIcms v)
{
    return paraCodigo(v);
}

QString modBCToStr(TpcnDeterminacaoBaseIcms v)
{
    return paraCodigo(v);
}

QString modBCSTToStr(TpcnDeterminacaoBaseIcmsST v)
{
    return paraCodigo(v);
}

QString CSTIPIToStr(TpcnCSTIpi v)
{
    return paraCodigo(v);
}

QString CSTPISToStr(TpcnCSTPis v)
{
    return paraCodigo(v);
}

QString CSTCOFINSToStr(TpcnCSTCofins v)
{
    return paraCodigo(v);
}

QString indISSToStr(TpcnIndicadorISS v)
{
    return paraCodigo(v);
}

// The overload is chosen by the type of the variable passed as `valor`, which must be exactly that
// enumeration, since a non-const reference takes no conversion.
bool StrToEnum(const QString &codigo, TpcnIndicadorPagamento &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnTipoNFe &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnFinalidadeNFe &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnTipoImpressao &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnProcessoEmissao &valor)
{
    return deCodigo(codigo, valor);
}

// Empty text is a success here and sets ordinal 0, so true does not prove that a code was present.
bool StrToEnum(const QString &codigo, TpcnECFModRef &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnCRT &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnModalidadeFrete &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnIndicadorProcesso &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnIndicadorTotal &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnTipoOperacao &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnCondicaoVeiculo &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnTipoArma &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnOrigemMercadoria &valor)
{
    return deCodigo(codigo, valor);
}

// Both digits are needed: "0" is refused where "00" is taken. Empty text gives ordinal 0 and true.
bool StrToEnum(const QString &codigo, TpcnCSTIcms &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnCSOSNIcms &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnDeterminacaoBaseIcms &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnDeterminacaoBaseIcmsST &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnCSTIpi &valor)
{
    return deCodigo(codigo, valor);
}

// A code without its leading zero, such as "1", is refused and `valor` keeps what it had.
bool StrToEnum(const QString &codigo, TpcnCSTPis &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnCSTCofins &valor)
{
    return deCodigo(codigo, valor);
}

bool StrToEnum(const QString &codigo, TpcnIndicadorISS &valor)
{
    return deCodigo(codigo, valor);
}

} // namespace nfe
