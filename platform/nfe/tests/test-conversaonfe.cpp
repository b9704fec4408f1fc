// The converters of the document's coded fields against the codes that
// SEFAZ's schema package (the project's copy) lists for each field.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include <QFile>

#include "platform/nfe/ConversaoNFe.h"
#include "platform/nfe/XmlDocument.h"

using namespace nfe;

namespace {

// STORE_SOURCE_DIR has to be a string literal defined by the build, since it is joined to the path
// at compile time. The path ends in a slash, so callers append a bare file name.
QString schemas()
{
    return QStringLiteral(STORE_SOURCE_DIR "/platform/nfe/schemas/");
}

// Compares the local name: libxml2 keeps the prefix apart from it, so xs:element matches
// "element". The namespace itself is not compared. A null node gives false.
bool isXs(xmlNodePtr n, const char *name)
{
    return n && n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name);
}

// Adds the codes found below n, at whatever depth the restriction or union puts them. The node n
// itself is not tested, so a caller can pass an xs:element and still get its codes although nested
// ones are skipped. n must not be null.
void enumeracoes(xmlNodePtr n, std::set<QString> &codigos)
{
    for (xmlNodePtr c = n->children; c; c = c->next) {
        if (isXs(c, "element"))
            continue; // a nested field has its own codes
        if (isXs(c, "enumeration"))
            codigos.insert(attribute(c, "value"));
        else
            enumeracoes(c, codigos);
    }
}

// The codes the schema files allow for the field `campo`, over every
// declaration of it inside a group whose name begins with `grupo` (any group
// when empty). Fields typed by a named simple type take that type's codes.
class Esquema
{
public:
    // A file that cannot be opened is reported as a failed expectation, but the loop goes on and
    // hands its empty bytes to the parser.
    explicit Esquema(const QStringList &arquivos)
    {
        for (const QString &a : arquivos) {
            QFile f(schemas() + a);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << a.toStdString();
            m_docs.push_back(XmlDocument::parse(f.readAll()));
        }
    }

    // Joins the codes of every matching declaration in all the loaded files. A field or group that
    // is not found gives an empty set and no error, so the caller has to check for that.
    std::set<QString> codigos(const char *campo, const QString &grupo = {}) const
    {
        std::set<QString> codigos;
        for (const XmlDocument &d : m_docs)
            percorrer(d.root(), QString(), campo, grupo, codigos);
        return codigos;
    }

private:
    // Walks the tree with the name of the nearest enclosing xs:element in `pai`. Nodes such as
    // complexType and sequence pass it on unchanged, so a tpAmb three levels below ide still sees
    // "ide". At the top level `pai` is empty, which matches just an empty `grupo`.
    void percorrer(xmlNodePtr n, const QString &pai, const char *campo, const QString &grupo,
        std::set<QString> &codigos) const
    {
        for (xmlNodePtr c = n->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            QString dono = pai;
            if (isXs(c, "element")) {
                const QString nome = attribute(c, "name");
                if (nome == QLatin1StringView(campo) && pai.startsWith(grupo)) {
                    enumeracoes(c, codigos);
                    // Drops the prefix of the type: "nfe:TAmb" gives "TAmb", and a name without a
                    // colon stays whole. The type may be declared in another file than the field,
                    // so all documents are searched. A built-in type such as xs:string finds no
                    // simpleType and adds nothing.
                    const QString tipo = attribute(c, "type").section(u':', -1);
                    if (!tipo.isEmpty())
                        for (const XmlDocument &d : m_docs)
                            tipoSimples(d.root(), tipo, codigos);
                }
                dono = nome;
            }
            percorrer(c, dono, campo, grupo, codigos);
        }
    }

    // Looks at the direct children of the root alone, because named types are declared there. The
    // base of a restriction is not followed to a further named type.
    static void tipoSimples(xmlNodePtr n, const QString &tipo, std::set<QString> &codigos)
    {
        for (xmlNodePtr c = n->children; c; c = c->next)
            if (isXs(c, "simpleType") && attribute(c, "name") == tipo)
                enumeracoes(c, codigos);
    }

    std::vector<XmlDocument> m_docs;
};

// The codes of every value up to `ultimo`.
template <class E> std::set<QString> codigosDe(QString (*converter)(E), E ultimo)
{
    // Goes through the numbers from 0 to `ultimo`, so `ultimo` has to be the highest value that
    // has a code; an enumerator after it would go untested. Values whose converter gives an empty
    // text have no code and are left out of the set.
    std::set<QString> codigos;
    for (int i = 0; i <= static_cast<int>(ultimo); ++i) {
        const QString c = converter(static_cast<E>(i));
        if (c.isEmpty())
            continue;
        codigos.insert(c);
        // Starts as the value 0. For i = 0 the comparison below would hold even if StrToEnum wrote
        // nothing, so its returned bool is checked as well.
        E volta {};
        EXPECT_TRUE(StrToEnum(c, volta)) << c.toStdString();
        EXPECT_EQ(static_cast<int>(volta), i) << c.toStdString(); // each code names one value
    }
    return codigos;
}

// A set is sorted, so equal sets give equal texts, and a failed comparison prints both lists of
// codes in a readable form.
std::string texto(const std::set<QString> &s)
{
    QStringList l(s.begin(), s.end());
    return l.join(u' ').toStdString();
}

TEST(ConversaoNFe, EachConverterGivesTheSchemasCodesForItsField)
{
    const Esquema v400({ QStringLiteral("leiauteNFe_v4.00.xsd"), QStringLiteral("tiposBasico_v4.00.xsd") });
    // One row for each field. std::function hides the differing enum types, so that one table can
    // hold them all, and puts off the conversion until the loop has set its trace.
    struct Caso
    {
        const char *campo;
        const char *grupo;
        std::function<std::set<QString>()> codigos;
    };
    // The group is a prefix: "ICMS" takes in ICMS00, ICMS10 and the others, while "ICMSSN" keeps
    // to the groups that carry a CSOSN. CST occurs under several taxes, and the group is what
    // tells those rows apart.
    const Caso casos[] = {
        { "tpAmb", "ide", [] { return codigosDe(TpAmbToStr, taHomologacao); } },
        { "tpNF", "ide", [] { return codigosDe(tpNFToStr, TpcnTipoNFe::Saida); } },
        { "finNFe", "ide", [] { return codigosDe(FinNFeToStr, TpcnFinalidadeNFe::Debito); } },
        { "tpImp", "ide", [] { return codigosDe(TpImpToStr, TpcnTipoImpressao::MensagemEletronica); } },
        { "procEmi", "ide", [] { return codigosDe(procEmiToStr, TpcnProcessoEmissao::AplicativoFisco); } },
        { "mod", "refECF", [] { return codigosDe(ECFModRefToStr, TpcnECFModRef::ECF2D); } },
        { "CRT", "emit", [] { return codigosDe(CRTToStr, TpcnCRT::MEI); } },
        { "modFrete", "transp", [] { return codigosDe(modFreteToStr, TpcnModalidadeFrete::SemFrete); } },
        { "indProc", "procRef", [] { return codigosDe(indProcToStr, TpcnIndicadorProcesso::Outros); } },
        { "indTot", "prod", [] { return codigosDe(indTotToStr, TpcnIndicadorTotal::Compoe); } },
        { "tpOp", "veicProd", [] { return codigosDe(tpOPToStr, TpcnTipoOperacao::VendaDireta); } },
        { "condVeic", "veicProd", [] { return codigosDe(condVeicToStr, TpcnCondicaoVeiculo::SemiAcabado); } },
        { "tpArma", "arma", [] { return codigosDe(tpArmaToStr, TpcnTipoArma::UsoRestrito); } },
        { "orig", "ICMS",
            [] { return codigosDe(OrigToStr, TpcnOrigemMercadoria::NacionalImportacaoAcima70); } },
        { "CST", "ICMS", [] { return codigosDe(CSTICMSToStr, TpcnCSTIcms::cst90); } },
        { "CSOSN", "ICMSSN", [] { return codigosDe(CSOSNIcmsToStr, TpcnCSOSNIcms::csosn900); } },
        { "modBC", "ICMS", [] { return codigosDe(modBCToStr, TpcnDeterminacaoBaseIcms::ValorOperacao); } },
        { "modBCST", "ICMS",
            [] { return codigosDe(modBCSTToStr, TpcnDeterminacaoBaseIcmsST::ValorOperacao); } },
        { "CST", "IPI", [] { return codigosDe(CSTIPIToStr, TpcnCSTIpi::ipi99); } },
        { "CST", "PIS", [] { return codigosDe(CSTPISToStr, TpcnCSTPis::pis99); } },
        { "CST", "COFINS", [] { return codigosDe(CSTCOFINSToStr, TpcnCSTCofins::cof99); } },
        { "indISS", "ISSQN",
            [] { return codigosDe(indISSToStr, TpcnIndicadorISS::SuspensaProcessoAdministrativo); } },
    };
    for (const Caso &c : casos) {
        // Also labels the failures raised inside codigosDe, which knows the code but not the
        // field.
        SCOPED_TRACE(std::string(c.grupo) + "/" + c.campo);
        const std::set<QString> esquema = v400.codigos(c.campo, QLatin1StringView(c.grupo));
        // An empty set means that the field or group was not found in the schema. The assertion
        // ends the test here, so the later rows do not run.
        ASSERT_FALSE(esquema.empty());
        EXPECT_EQ(texto(c.codigos()), texto(esquema));
    }

    // Layout 4.00 moved indPag out of ide; the codes are those of 3.10's ide.
    const Esquema v310({ QStringLiteral("leiauteNFe_v3.10.xsd") });
    // The group is needed here too: without it, codes from an indPag declared elsewhere in the
    // file would be joined in.
    EXPECT_EQ(texto(codigosDe(IndpagToStr, TpcnIndicadorPagamento::Outras)),
        texto(v310.codigos("indPag", QStringLiteral("ide"))));
}

TEST(ConversaoNFe, CodesOutsideTheLayoutAreRefused)
{
    TpcnCSTIcms cst = TpcnCSTIcms::cst00;
    EXPECT_FALSE(StrToEnum(QStringLiteral("0"), cst)); // CSTs have two digits
    EXPECT_FALSE(StrToEnum(QStringLiteral("101"), cst)); // a CSOSN is not a CST
    // A refused code leaves the variable as it was, so callers keep their earlier value.
    EXPECT_EQ(cst, TpcnCSTIcms::cst00);
    TpcnTipoEmissao tpEmis = teNormal;
    EXPECT_FALSE(StrToEnum(QStringLiteral("0"), tpEmis));
    EXPECT_FALSE(StrToEnum(QStringLiteral("10"), tpEmis));
    EXPECT_TRUE(StrToEnum(QStringLiteral("9"), tpEmis));
    EXPECT_EQ(TpEmisToStr(tpEmis), u"9");
    TpcnTipoAmbiente tpAmb = taProducao;
    // The text is compared as it stands: a leading blank is not trimmed away.
    EXPECT_FALSE(StrToEnum(QStringLiteral(" 2"), tpAmb));
    EXPECT_EQ(CSTICMSToStr(TpcnCSTIcms::Vazio), QString());
}

} // namespace
