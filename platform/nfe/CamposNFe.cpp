/*
 * Turns the texts collected for one group into typed members of the document model. A reader first
 * stores names and values with definir, then hands the object to the filler of the matching group,
 * which asks for each field by its layout name. The typed readers find the text through valor,
 * convert it and report bad text through invalido, whose exception ends the filler; members filled
 * before that keep their new values.
 */
#include "platform/nfe/CamposNFe.h"

#include <limits>

#include "platform/nfe/NFeException.h"
#include "platform/nfe/TACBrNFe.h"
#include "platform/rtl/Strings.h"

namespace nfe {
namespace {

// The layout's decimal: an optional minus, digits, and a point with digits.
// Beyond four decimals the value is rounded half away from zero.
bool lerDecimal(QStringView texto, rtl::Currency &valor)
{
    const QStringView t = texto.trimmed();
    const bool negativo = t.startsWith(u'-');
    const QStringView corpo = negativo ? t.mid(1) : t;
    const qsizetype ponto = corpo.indexOf(u'.');
    const QStringView inteira = ponto < 0 ? corpo : corpo.left(ponto);
    const QStringView fracao = ponto < 0 ? QStringView() : corpo.mid(ponto + 1);
    if (!rtl::allAsciiDigits(inteira.toString()) || (ponto >= 0 && !rtl::allAsciiDigits(fracao.toString())))
        return false;
    // The value is held in ten-thousandths, so the whole part may reach the qint64 maximum divided
    // by 10000. One unit less leaves room for what the fraction can add, at most 9999 plus 1 from
    // rounding.
    constexpr qint64 limite = std::numeric_limits<qint64>::max() / 10000 - 1;
    qint64 unidades = 0;
    for (const QChar c : inteira) {
        unidades = unidades * 10 + (c.unicode() - u'0');
        if (unidades > limite)
            return false;
    }
    qint64 raw = unidades * 10000;
    // Weight of the next decimal, in ten-thousandths. For "12.34567" raw starts at 120000 and
    // gains 3000, 400, 50 and 6; the fifth digit, 7, then rounds 123456 up to 123457, which is
    // 12.3457.
    qint64 peso = 1000;
    for (qsizetype i = 0; i < fracao.size() && i < 4; ++i, peso /= 10)
        raw += (fracao[i].unicode() - u'0') * peso;
    // The fifth digit alone decides: later ones cannot move the value across the half, so
    // "0.00004999" stays 0.
    if (fracao.size() > 4 && fracao[4] >= u'5')
        ++raw;
    // The sign comes last, so rounding works on the magnitude: "-0.00005" becomes raw 1 and then
    // -1, not 0. The caller's variable is written only here, after the checks have passed.
    valor = rtl::Currency::fromRaw(negativo ? -raw : raw);
    return true;
}

} // namespace

// Names are appended without a look at earlier ones; for a repeated name valor finds the first, so
// a later value has no effect. Dropping empty values also keeps an empty CPF from wiping a CNPJ
// read into the same member.
void CamposNFe::definir(const QString &nome, const QString &valor)
{
    if (!valor.isEmpty())
        m_campos.append({ nome, valor });
}

// Exact, case-sensitive search in the order of storing. The pointer leads into m_campos and holds
// only until the next definir, which may move the entries; the readers use it at once.
const QString *CamposNFe::valor(const char *nome) const
{
    const QLatin1StringView procurado(nome);
    for (const auto &campo : m_campos)
        if (campo.first == procurado)
            return &campo.second;
    return nullptr;
}

// Does not return, and the readers rely on it: lerData, for one, goes straight on to store its
// date after this call.
void CamposNFe::invalido(const char *nome) const
{
    throw EACBrNFeException(QStringLiteral("Conteúdo inválido no campo ") + QLatin1StringView(nome)
        + QStringLiteral(" (") + m_origem + u')');
}

void CamposNFe::ler(const char *nome, QString &campo) const
{
    if (const QString *v = valor(nome))
        campo = *v;
}

void CamposNFe::ler(const char *nome, int &campo) const
{
    if (const QString *v = valor(nome))
        if (!rtl::TryStrToInt(*v, campo))
            invalido(nome);
}

void CamposNFe::ler(const char *nome, qint64 &campo) const
{
    if (const QString *v = valor(nome)) {
        try {
            campo = rtl::StrToInt64(*v);
        } catch (const rtl::EConvertError &) {
            // The conversion's own exception is replaced here, so that a bad number surfaces as
            // EACBrNFeException with the field's name, as in the other readers.
            invalido(nome);
        }
    }
}

void CamposNFe::ler(const char *nome, rtl::Currency &campo) const
{
    if (const QString *v = valor(nome))
        if (!lerDecimal(*v, campo))
            invalido(nome);
}

void CamposNFe::ler(const char *nome, double &campo) const
{
    if (const QString *v = valor(nome)) {
        rtl::Currency conferido;
        bool ok = lerDecimal(*v, conferido); // the same form as any decimal of the layout
        const double lido = ok ? v->trimmed().toDouble(&ok) : 0;
        if (!ok)
            invalido(nome);
        campo = lido;
    }
}

void CamposNFe::lerData(const char *nome, QDateTime &campo) const
{
    if (const QString *v = valor(nome)) {
        // The whole text must match and the day must exist: "2026-02-30" and a date followed by a
        // time are both refused.
        const QDate data = QDate::fromString(v->trimmed(), u"yyyy-MM-dd");
        if (!data.isValid())
            invalido(nome);
        // At midnight UTC: the machine's own clock may skip midnight on the
        // day its summer time begins, and would leave no such date.
        campo = QDateTime(data, QTime(0, 0), Qt::UTC);
    }
}

void CamposNFe::lerDataHora(const char *nome, QDateTime &campo) const
{
    if (const QString *v = valor(nome)) {
        const QDateTime lido = lerDataHoraUTC(*v);
        if (!lido.isValid())
            invalido(nome);
        campo = lido;
    }
}

// ---------------------------------------------------------------- the groups

void preencher(GrupoProtocolo &g, const CamposNFe &c)
{
    // As in the fillers below, the quoted name is the layout's and the second argument the member
    // of the model. The member's type picks the overload, so changing that type also changes which
    // texts are accepted.
    c.ler("tpAmb", g.tpAmb);
    c.ler("verAplic", g.verAplic);
    c.ler("chNFe", g.chNFe);
    c.lerDataHora("dhRecbto", g.dhRecbto);
    c.ler("nProt", g.nProt);
    c.ler("digVal", g.digVal);
    c.ler("cStat", g.cStat);
    c.ler("xMotivo", g.xMotivo);
}

void preencher(GrupoIde &g, const CamposNFe &c)
{
    c.ler("cUF", g.cUF);
    c.ler("cNF", g.cNF);
    c.ler("natOp", g.natOp);
    c.ler("indPag", g.indPag);
    c.ler("mod", g.modelo);
    c.ler("serie", g.serie);
    c.ler("nNF", g.nNF);
    c.lerDataHora("dhEmi", g.dEmi);
    // hSaiEnt has no field of its own and is taken from dSaiEnt, so it must follow that read; the
    // guard leaves it alone when dhSaiEnt is absent. 30 December 1899 is day zero of Delphi's
    // TDateTime, so 10:15 in dSaiEnt gives 1899-12-30 10:15, a bare time.
    if (c.tem("dhSaiEnt")) {
        c.lerDataHora("dhSaiEnt", g.dSaiEnt);
        g.hSaiEnt = QDateTime(QDate(1899, 12, 30), g.dSaiEnt.time());
    }
    c.ler("tpNF", g.tpNF);
    c.ler("cMunFG", g.cMunFG);
    c.ler("tpImp", g.tpImp);
    c.ler("tpEmis", g.tpEmis);
    c.ler("cDV", g.cDV);
    c.ler("tpAmb", g.tpAmb);
    c.ler("finNFe", g.finNFe);
    c.ler("procEmi", g.procEmi);
    c.ler("verProc", g.verProc);
    c.lerDataHora("dhCont", g.dhCont);
    c.ler("xJust", g.xJust);
}

void preencher(GrupoRefNF &g, const CamposNFe &c)
{
    c.ler("cUF", g.cUF);
    c.ler("AAMM", g.AAMM);
    c.ler("CNPJ", g.CNPJ);
    c.ler("mod", g.modelo);
    c.ler("serie", g.serie);
    c.ler("nNF", g.nNF);
}

void preencher(GrupoRefECF &g, const CamposNFe &c)
{
    c.ler("mod", g.modelo);
    c.ler("nECF", g.nECF);
    c.ler("nCOO", g.nCOO);
}

void preencher(GrupoEndereco &g, const CamposNFe &c)
{
    c.ler("xLgr", g.xLgr);
    c.ler("nro", g.nro);
    c.ler("xCpl", g.xCpl);
    c.ler("xBairro", g.xBairro);
    c.ler("cMun", g.cMun);
    c.ler("xMun", g.xMun);
    c.ler("UF", g.UF);
    c.ler("CEP", g.CEP);
    c.ler("cPais", g.cPais);
    c.ler("xPais", g.xPais);
    c.ler("fone", g.fone);
}

void preencher(GrupoEmit &g, const CamposNFe &c)
{
    // CNPJ and CPF share one member, as the layout gives a party one or the other. Should both
    // come, CPF wins because it is read last. GrupoDest and GrupoTransporta work the same way.
    c.ler("CNPJ", g.CNPJCPF);
    c.ler("CPF", g.CNPJCPF);
    c.ler("xNome", g.xNome);
    c.ler("xFant", g.xFant);
    c.ler("IE", g.IE);
    c.ler("IEST", g.IEST);
    c.ler("IM", g.IM);
    c.ler("CNAE", g.CNAE);
    c.ler("CRT", g.CRT);
}

void preencher(GrupoAvulsa &g, const CamposNFe &c)
{
    c.ler("CNPJ", g.CNPJ);
    c.ler("xOrgao", g.xOrgao);
    c.ler("matr", g.matr);
    c.ler("xAgente", g.xAgente);
    c.ler("fone", g.fone);
    c.ler("UF", g.UF);
    c.ler("nDAR", g.nDAR);
    c.lerData("dEmi", g.dEmi);
    c.ler("vDAR", g.vDAR);
    c.ler("repEmi", g.repEmi);
    c.lerData("dPag", g.dPag);
}

void preencher(GrupoDest &g, const CamposNFe &c)
{
    c.ler("CNPJ", g.CNPJCPF);
    c.ler("CPF", g.CNPJCPF);
    c.ler("xNome", g.xNome);
    c.ler("IE", g.IE);
    c.ler("ISUF", g.ISUF);
    c.ler("email", g.email);
}

void preencher(GrupoProd &g, const CamposNFe &c)
{
    c.ler("cProd", g.cProd);
    c.ler("cEAN", g.cEAN);
    c.ler("xProd", g.xProd);
    c.ler("NCM", g.NCM);
    c.ler("EXTIPI", g.EXTIPI);
    c.ler("CFOP", g.CFOP);
    c.ler("uCom", g.uCom);
    c.ler("qCom", g.qCom);
    c.ler("vUnCom", g.vUnCom);
    // Taken as the document states it, not worked out from qCom and vUnCom, so it may differ from
    // their product by a rounding.
    c.ler("vProd", g.vProd);
    c.ler("cEANTrib", g.cEANTrib);
    c.ler("uTrib", g.uTrib);
    c.ler("qTrib", g.qTrib);
    c.ler("vUnTrib", g.vUnTrib);
    c.ler("vFrete", g.vFrete);
    c.ler("vSeg", g.vSeg);
    c.ler("vDesc", g.vDesc);
    c.ler("vOutro", g.vOutro);
    c.ler("indTot", g.IndTot);
    c.ler("xPed", g.xPed);
    c.ler("nItemPed", g.nItemPed);
}

void preencher(GrupoDI &g, const CamposNFe &c)
{
    c.ler("nDI", g.nDi);
    c.lerData("dDI", g.dDi);
    c.ler("xLocDesemb", g.xLocDesemb);
    c.ler("UFDesemb", g.UFDesemb);
    c.lerData("dDesemb", g.dDesemb);
    c.ler("cExportador", g.cExportador);
}

void preencher(GrupoAdi &g, const CamposNFe &c)
{
    c.ler("nAdicao", g.nAdicao);
    c.ler("nSeqAdic", g.nSeqAdi);
    c.ler("cFabricante", g.cFabricante);
    c.ler("vDescDI", g.vDescDI);
}

void preencher(GrupoVeicProd &g, const CamposNFe &c)
{
    // Since valor compares case, the quoted spelling must stay that of the layout, tpOp and cilin,
    // even though the members are tpOP and Cilin. A misspelt name raises no error; the field just
    // looks absent.
    c.ler("tpOp", g.tpOP);
    c.ler("chassi", g.chassi);
    c.ler("cCor", g.cCor);
    c.ler("xCor", g.xCor);
    c.ler("pot", g.pot);
    c.ler("cilin", g.Cilin);
    c.ler("pesoL", g.pesoL);
    c.ler("pesoB", g.pesoB);
    c.ler("nSerie", g.nSerie);
    c.ler("tpComb", g.tpComb);
    c.ler("nMotor", g.nMotor);
    c.ler("CMT", g.CMT);
    c.ler("dist", g.dist);
    c.ler("anoMod", g.anoMod);
    c.ler("anoFab", g.anoFab);
    c.ler("tpPint", g.tpPint);
    c.ler("tpVeic", g.tpVeic);
    c.ler("espVeic", g.espVeic);
    c.ler("VIN", g.VIN);
    c.ler("condVeic", g.condVeic);
    c.ler("cMod", g.cMod);
}

void preencher(GrupoMed &g, const CamposNFe &c)
{
    c.ler("nLote", g.nLote);
    c.ler("qLote", g.qLote);
    c.lerData("dFab", g.dFab);
    c.lerData("dVal", g.dVal);
    c.ler("vPMC", g.vPMC);
}

void preencher(GrupoArma &g, const CamposNFe &c)
{
    c.ler("tpArma", g.tpArma);
    c.ler("nSerie", g.nSerie);
    c.ler("nCano", g.nCano);
    c.ler("descr", g.descr);
}

void preencher(GrupoComb &g, const CamposNFe &c)
{
    c.ler("cProdANP", g.cProdANP);
    c.ler("CODIF", g.CODIF);
    c.ler("qTemp", g.qTemp);
    c.ler("UFCons", g.UFcons);
}

void preencher(GrupoCIDE &g, const CamposNFe &c)
{
    c.ler("qBCProd", g.qBCProd);
    c.ler("vAliqProd", g.vAliqProd);
    c.ler("vCIDE", g.vCIDE);
}

void preencher(GrupoICMS &g, const CamposNFe &c)
{
    c.ler("orig", g.orig);
    // One filler serves the variants of the ICMS group: the normal regime sends CST, Simples
    // Nacional sends CSOSN. The one that is absent keeps the value the group started with.
    c.ler("CST", g.CST);
    c.ler("CSOSN", g.CSOSN);
    c.ler("modBC", g.modBC);
    c.ler("pRedBC", g.pRedBC);
    c.ler("vBC", g.vBC);
    c.ler("pICMS", g.pICMS);
    c.ler("vICMS", g.vICMS);
    c.ler("modBCST", g.modBCST);
    c.ler("pMVAST", g.pMVAST);
    c.ler("pRedBCST", g.pRedBCST);
    c.ler("vBCST", g.vBCST);
    c.ler("pICMSST", g.pICMSST);
    c.ler("vICMSST", g.vICMSST);
    c.ler("vBCSTRet", g.vBCSTRet);
    c.ler("vICMSSTRet", g.vICMSSTRet);
    c.ler("pCredSN", g.pCredSN);
    c.ler("vCredICMSSN", g.vCredICMSSN);
}

void preencher(GrupoICMSUFDest &g, const CamposNFe &c)
{
    c.ler("vBCUFDest", g.vBCUFDest);
    c.ler("pFCPUFDest", g.pFCPUFDest);
    c.ler("pICMSUFDest", g.pICMSUFDest);
    c.ler("pICMSInter", g.pICMSInter);
    c.ler("pICMSInterPart", g.pICMSInterPart);
    c.ler("vFCPUFDest", g.vFCPUFDest);
    c.ler("vICMSUFDest", g.vICMSUFDest);
    c.ler("vICMSUFRemet", g.vICMSUFRemet);
}

void preencher(GrupoIPI &g, const CamposNFe &c)
{
    c.ler("clEnq", g.clEnq);
    c.ler("CNPJProd", g.CNPJProd);
    c.ler("cSelo", g.cSelo);
    c.ler("qSelo", g.qSelo);
    c.ler("cEnq", g.cEnq);
    c.ler("CST", g.CST);
    c.ler("vBC", g.vBC);
    // IPI comes either as a percentage (vBC and pIPI) or as an amount per unit (qUnid and vUnid).
    // Both pairs are asked for, and the absent one stays as it was.
    c.ler("qUnid", g.qUnid);
    c.ler("vUnid", g.vUnid);
    c.ler("pIPI", g.pIPI);
    c.ler("vIPI", g.vIPI);
}

void preencher(GrupoII &g, const CamposNFe &c)
{
    c.ler("vBC", g.vBc);
    c.ler("vDespAdu", g.vDespAdu);
    c.ler("vII", g.vII);
    c.ler("vIOF", g.vIOF);
}

void preencher(GrupoISSQN &g, const CamposNFe &c)
{
    c.ler("vBC", g.vBC);
    c.ler("vAliq", g.vAliq);
    c.ler("vISSQN", g.vISSQN);
    c.ler("cMunFG", g.cMunFG);
    c.ler("cListServ", g.cListServ);
    c.ler("indISS", g.indISS);
}

void preencher(GrupoPIS &g, const CamposNFe &c)
{
    c.ler("CST", g.CST);
    // A percentage uses vBC and pPIS, a rate per quantity qBCProd and vAliqProd; both pairs are
    // asked for. The COFINS fillers follow the same pattern.
    c.ler("vBC", g.vBC);
    c.ler("pPIS", g.pPIS);
    c.ler("qBCProd", g.qBCProd);
    c.ler("vAliqProd", g.vAliqProd);
    c.ler("vPIS", g.vPIS);
}

void preencher(GrupoPISST &g, const CamposNFe &c)
{
    c.ler("vBC", g.vBc);
    c.ler("pPIS", g.pPis);
    c.ler("qBCProd", g.qBCProd);
    c.ler("vAliqProd", g.vAliqProd);
    c.ler("vPIS", g.vPIS);
}

void preencher(GrupoCOFINS &g, const CamposNFe &c)
{
    c.ler("CST", g.CST);
    c.ler("vBC", g.vBC);
    c.ler("pCOFINS", g.pCOFINS);
    c.ler("qBCProd", g.qBCProd);
    c.ler("vAliqProd", g.vAliqProd);
    c.ler("vCOFINS", g.vCOFINS);
}

void preencher(GrupoCOFINSST &g, const CamposNFe &c)
{
    c.ler("vBC", g.vBC);
    c.ler("pCOFINS", g.pCOFINS);
    c.ler("qBCProd", g.qBCProd);
    c.ler("vAliqProd", g.vAliqProd);
    c.ler("vCOFINS", g.vCOFINS);
}

void preencher(GrupoICMSTot &g, const CamposNFe &c)
{
    // The totals are copied from the document, not summed from the items, so code that needs the
    // two to agree has to compare them itself.
    c.ler("vBC", g.vBC);
    c.ler("vICMS", g.vICMS);
    c.ler("vBCST", g.vBCST);
    c.ler("vST", g.vST);
    c.ler("vProd", g.vProd);
    c.ler("vFrete", g.vFrete);
    c.ler("vSeg", g.vSeg);
    c.ler("vDesc", g.vDesc);
    c.ler("vII", g.vII);
    c.ler("vIPI", g.vIPI);
    c.ler("vPIS", g.vPIS);
    c.ler("vCOFINS", g.vCOFINS);
    c.ler("vOutro", g.vOutro);
    c.ler("vNF", g.vNF);
    c.ler("vFCPUFDest", g.vFCPUFDest);
    c.ler("vICMSUFDest", g.vICMSUFDest);
    c.ler("vICMSUFRemet", g.vICMSUFRemet);
}

void preencher(GrupoISSQNtot &g, const CamposNFe &c)
{
    c.ler("vServ", g.vServ);
    c.ler("vBC", g.vBC);
    c.ler("vISS", g.vISS);
    c.ler("vPIS", g.vPIS);
    c.ler("vCOFINS", g.vCOFINS);
}

void preencher(GrupoRetTrib &g, const CamposNFe &c)
{
    c.ler("vRetPIS", g.vRetPIS);
    c.ler("vRetCOFINS", g.vRetCOFINS);
    c.ler("vRetCSLL", g.vRetCSLL);
    c.ler("vBCIRRF", g.vBCIRRF);
    c.ler("vIRRF", g.vIRRF);
    c.ler("vBCRetPrev", g.vBCRetPrev);
    c.ler("vRetPrev", g.vRetPrev);
}

void preencher(GrupoTransp &g, const CamposNFe &c)
{
    // Only modFrete is read from this group; carrier, withheld tax, vehicle, volumes and seals
    // have fillers of their own.
    c.ler("modFrete", g.modFrete);
}

void preencher(GrupoTransporta &g, const CamposNFe &c)
{
    c.ler("CNPJ", g.CNPJCPF);
    c.ler("CPF", g.CNPJCPF);
    c.ler("xNome", g.xNome);
    c.ler("IE", g.IE);
    c.ler("xEnder", g.xEnder);
    c.ler("xMun", g.xMun);
    c.ler("UF", g.UF);
}

void preencher(GrupoRetTransp &g, const CamposNFe &c)
{
    c.ler("vServ", g.vServ);
    c.ler("vBCRet", g.vBCRet);
    c.ler("pICMSRet", g.pICMSRet);
    c.ler("vICMSRet", g.vICMSRet);
    c.ler("CFOP", g.CFOP);
    c.ler("cMunFG", g.cMunFG);
}

void preencher(GrupoVeiculo &g, const CamposNFe &c)
{
    c.ler("placa", g.placa);
    c.ler("UF", g.UF);
    c.ler("RNTC", g.RNTC);
}

void preencher(GrupoVol &g, const CamposNFe &c)
{
    c.ler("qVol", g.qVol);
    c.ler("esp", g.esp);
    c.ler("marca", g.marca);
    c.ler("nVol", g.nVol);
    // GrupoVeicProd uses the same name. The two do not clash, because a CamposNFe holds the fields
    // of a single group.
    c.ler("pesoL", g.pesoL);
    c.ler("pesoB", g.pesoB);
}

void preencher(GrupoLacre &g, const CamposNFe &c)
{
    c.ler("nLacre", g.nLacre);
}

void preencher(GrupoFat &g, const CamposNFe &c)
{
    c.ler("nFat", g.nFat);
    c.ler("vOrig", g.vOrig);
    c.ler("vDesc", g.vDesc);
    c.ler("vLiq", g.vLiq);
}

void preencher(GrupoDup &g, const CamposNFe &c)
{
    c.ler("nDup", g.nDup);
    // Due date at midnight UTC, to be shown without conversion to local time: 2026-12-21 00:00 UTC
    // is still 21:00 on 20 December in a zone three hours behind.
    c.lerData("dVenc", g.dVenc);
    c.ler("vDup", g.vDup);
}

void preencher(GrupoInfAdic &g, const CamposNFe &c)
{
    c.ler("infAdFisco", g.infAdFisco);
    c.ler("infCpl", g.infCpl);
}

void preencher(GrupoObs &g, const CamposNFe &c)
{
    c.ler("xCampo", g.xCampo);
    c.ler("xTexto", g.xTexto);
}

void preencher(GrupoProcRef &g, const CamposNFe &c)
{
    c.ler("nProc", g.nProc);
    c.ler("indProc", g.indProc);
}

void preencher(GrupoExporta &g, const CamposNFe &c)
{
    // The members are named differently from the layout: UFSaidaPais goes to UFembarq and
    // xLocExporta to xLocEmbarq. Code that writes the group has to map them back the same way.
    c.ler("UFSaidaPais", g.UFembarq);
    c.ler("xLocExporta", g.xLocEmbarq);
}

void preencher(GrupoCompra &g, const CamposNFe &c)
{
    c.ler("xNEmp", g.xNEmp);
    c.ler("xPed", g.xPed);
    c.ler("xCont", g.xCont);
}

} // namespace nfe
