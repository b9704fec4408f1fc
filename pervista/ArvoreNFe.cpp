/*
 * Reads a chosen fiscal note file into a list of documents and turns one document into a tree of
 * text lines for display. Loading tries the TXT reader first and falls through to the component's
 * XML loader only when the TXT reader answers false; an exception at either stage ends in an empty
 * list and a reason. The tree is built top down: a group node is appended to its parent, then
 * filled with label and value lines through a small chaining helper, with the FormatoArvore
 * functions giving the values their text. Nodes are held by value inside lists, so the builders
 * work on references into those lists and finish one group before appending its next sibling.
 */
#include "pervista/ArvoreNFe.h"

#include <exception>

#include "platform/nfe/LeitorXmlNFe.h"
#include "platform/nfe/NFeException.h"
#include "platform/nfe/NFeRTXT.h"
#include "platform/nfe/TACBrNFe.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

using namespace Qt::StringLiterals;
using namespace nfe;
using namespace FormatoArvore;

namespace FormatoArvore {

// Goes through double so that both overloads give the same text form. The conversion serves
// display only; nothing is calculated from the result.
QString numero(rtl::Currency valor)
{
    return rtl::FloatToStr(valor.toDouble());
}

QString numero(double valor)
{
    return rtl::FloatToStr(valor);
}

// An invalid QDateTime stands for a date that was left out, and shows as the day zero of the
// Delphi calendar instead of an empty text, so the line always has a value.
QString data(const QDateTime &valor)
{
    return valor.isValid() ? rtl::DateToStr(valor.date()) : u"30/12/1899"_s;
}

// The invalid case is handed to data() as well, so a missing moment shows as 30/12/1899 without a
// time. A valid 05/03/2024 14:30:00 gives the date, one space and the time, while 05/03/2024
// 00:00:00 gives the date alone. A moment recorded at exactly midnight therefore can't be told
// from a date without a time.
QString dataHora(const QDateTime &valor)
{
    if (!valor.isValid() || valor.time() == QTime(0, 0))
        return data(valor);
    return data(valor) + u' ' + rtl::TimeToStr(valor.time());
}

// Used as the suffix of repeated groups. Callers count from 1, so the first item becomes
// "Produto001".
QString nnn(int posicao)
{
    return rtl::IntToStrZero(posicao, 3);
}

// The code is held as an integer, which loses a leading zero; padding to eight digits brings it
// back, so 1001000 shows as "01001000". Zero means that there is none and must be caught first, or
// it would show as "00000000".
QString cep(int valor)
{
    return valor == 0 ? QString() : rtl::IntToStrZero(valor, 8);
}

} // namespace FormatoArvore

namespace {

// Takes qint64 so that codes and counts of the narrower integer types widen into it without loss.
// QString::number puts in no thousands separator, which keeps codes readable as codes.
QString inteiro(qint64 valor)
{
    return QString::number(valor);
}

// A group node under construction: its lines in order.
class Grupo
{
public:
    // Keeps a reference and not a copy: the node must outlive this object and must not be moved in
    // memory while lines are still being added.
    explicit Grupo(NoArvore &no)
        : m_no(no)
    {
    }
    // Joins label and value as they are and appends the result as a leaf. Returning the object
    // itself is what lets calls be chained, and since each call works on the result of the one
    // before it, the lines come out in written order.
    Grupo &operator()(const QString &rotulo, const QString &valor)
    {
        m_no.filhos.append(NoArvore { rotulo + valor, {} });
        return *this;
    }
    NoArvore &no() { return m_no; }

private:
    // Points into a list owned by the parent node. Copying a Grupo copies this reference, so both
    // copies add to the same node.
    NoArvore &m_no;
};

// Starts a chain of lines on a node that already exists. The returned object may be dropped at the
// end of the statement, because the lines are stored in the node.
Grupo linhas(NoArvore &no)
{
    return Grupo(no);
}

// Adds the group `nome` under `pai` and returns it for its lines.
NoArvore &novoGrupo(NoArvore &pai, const QString &nome)
{
    // Appending may reallocate the parent's list, which leaves references to its earlier children
    // dangling. A returned reference is good only until the next append to the same parent; adding
    // children to the returned node itself does not disturb it. All the builders below depend on
    // this, so a new group must not be slipped in between a sibling's creation and its last use.
    pai.filhos.append(NoArvore { nome, {} });
    return pai.filhos.last();
}

// Shared by issuer and recipient. The label of the UF line comes from the caller because the two
// pass different texts; the other labels are fixed here.
void endereco(NoArvore &pai, const QString &nome, const GrupoEndereco &e, const QString &rotuloUF)
{
    linhas(novoGrupo(pai, nome))(u"Fone="_s, e.fone)(u"CEP="_s, cep(e.CEP))(u"xLgr="_s, e.xLgr)(
        u"nro="_s, e.nro)(u"xCpl="_s, e.xCpl)(u"xBairro="_s, e.xBairro)(u"cMun="_s, inteiro(e.cMun))(
        u"xMun="_s, e.xMun)(rotuloUF, e.UF)(u"cPais="_s, inteiro(e.cPais))(u"xPais="_s, e.xPais);
}

// Builds a chain and not a flat list. Two entries that each have a refNFe give ide > NFRef001 >
// NFRef002, and a single entry with both a refNFe and an nCOO gives NFRef001 > refECF001.
void referencias(NoArvore &ide, const QList<GrupoNFref> &refs)
{
    // Each reference group goes under the one added before it, the first under ide.
    NoArvore *pai = &ide;
    // The number is the entry's position in the list. An entry with neither refNFe nor nCOO adds
    // no group but still uses up its number, so the numbers shown can have gaps.
    for (int p = 1; p <= refs.size(); ++p) {
        const GrupoNFref &r = refs[p - 1];
        if (!r.refNFe.isEmpty()) {
            NoArvore &g = novoGrupo(*pai, u"NFRef"_s + nnn(p));
            linhas(g)(u"refNFe= "_s, r.refNFe)(u"cUF= "_s, inteiro(r.RefNF.cUF))(u"AAMM= "_s, r.RefNF.AAMM)(
                u"CNPJ= "_s, r.RefNF.CNPJ)(u"modelo= "_s, inteiro(r.RefNF.modelo))(
                u"serie= "_s, inteiro(r.RefNF.serie))(u"nNF= "_s, inteiro(r.RefNF.nNF));
            // The pointer stays valid because from here on groups are appended inside g, never
            // again to the list that holds g.
            pai = &g;
        }
        if (!r.RefECF.nCOO.isEmpty()) {
            NoArvore &g = novoGrupo(*pai, u"refECF"_s + nnn(p));
            linhas(g)(u"mod= "_s, ECFModRefToStr(r.RefECF.modelo))(u"nECF= "_s, r.RefECF.nECF)(
                u"nCOO= "_s, r.RefECF.nCOO);
            pai = &g;
        }
    }
}

// The caller decides whether the item is fuel at all, by its ANP code. The CIDE and ICMSComb
// groups then appear even with zero values, while ICMSInter and ICMSCons need a base above zero.
void combustivel(NoArvore &produto, const GrupoComb &c, int p)
{
    NoArvore &comb = novoGrupo(produto, u"Combustivel"_s);
    linhas(comb)(u"cProdANP="_s, inteiro(c.cProdANP))(u"CODIF="_s, c.CODIF)(u"qTemp="_s, numero(c.qTemp))(
        u"UFcons="_s, c.UFcons);
    // Numbered with the item's position: they have none of their own.
    linhas(novoGrupo(comb, u"CIDE"_s + nnn(p)))(u"qBCprod="_s, numero(c.CIDE.qBCProd))(
        u"vAliqProd="_s, numero(c.CIDE.vAliqProd))(u"vCIDE="_s, numero(c.CIDE.vCIDE));
    linhas(novoGrupo(comb, u"ICMSComb"_s + nnn(p)))(u"vBCICMS="_s, numero(c.ICMS.vBCICMS))(
        u"vICMS="_s, numero(c.ICMS.vICMS))(u"vBCICMSST="_s, numero(c.ICMS.vBCICMSST))(
        u"vICMSST="_s, numero(c.ICMS.vICMSST));
    // A default Currency is zero, so this asks for a positive base. With a base of zero the whole
    // group is left out, whatever its other value.
    if (c.ICMSInter.vBCICMSSTDest > rtl::Currency())
        linhas(novoGrupo(comb, u"ICMSInter"_s + nnn(p)))(u"vBCICMSSTDest="_s,
            numero(c.ICMSInter.vBCICMSSTDest))(u"vICMSSTDest="_s, numero(c.ICMSInter.vICMSSTDest));
    if (c.ICMSCons.vBCICMSSTCons > rtl::Currency())
        linhas(novoGrupo(comb, u"ICMSCons"_s + nnn(p)))(
            u"vBCICMSSTCons="_s, numero(c.ICMSCons.vBCICMSSTCons))(
            u"vICMSSTCons="_s, numero(c.ICMSCons.vICMSSTCons))(u"UFCons="_s, c.ICMSCons.UFcons);
}

// Adds the item's taxes under one Imposto node. ISSQN and ICMS exclude each other, PIS and COFINS
// are present for every item, and IPI, II, PISST and COFINSST appear only with a base above zero.
void impostos(NoArvore &produto, const GrupoImposto &i)
{
    NoArvore &imposto = novoGrupo(produto, u"Imposto"_s);
    // Layout 4.00 states an item's ISS situation in indISS: an item that has
    // one is taxed by the municipality and carries no ICMS.
    if (i.ISSQN.indISS != TpcnIndicadorISS::Vazio) {
        linhas(novoGrupo(imposto, u"ISSQN"_s))(u"vBC="_s, numero(i.ISSQN.vBC))(
            u"vAliq="_s, numero(i.ISSQN.vAliq))(u"vISSQN="_s, numero(i.ISSQN.vISSQN))(
            u"cMunFG="_s, inteiro(i.ISSQN.cMunFG))(u"cListServ="_s, i.ISSQN.cListServ);
    } else {
        // Every ICMS field is listed whatever the CST or CSOSN, so values that don't apply to the
        // item's situation show as they are stored. ICMSUFDest follows under the same Imposto node
        // and is not tested for zero either.
        const GrupoICMS &c = i.ICMS;
        linhas(novoGrupo(imposto, u"ICMS"_s))(u"CST="_s, CSTICMSToStr(c.CST))(u"CSOSN="_s,
            CSOSNIcmsToStr(c.CSOSN))(u"orig="_s, OrigToStr(c.orig))(u"modBC="_s, modBCToStr(c.modBC))(
            u"pRedBC="_s, numero(c.pRedBC))(u"vBC="_s, numero(c.vBC))(u"pICMS="_s, numero(c.pICMS))(
            u"vICMS="_s, numero(c.vICMS))(u"modBCST="_s, modBCSTToStr(c.modBCST))(
            u"pMVAST="_s, numero(c.pMVAST))(u"pRedBCST="_s, numero(c.pRedBCST))(u"vBCST="_s, numero(c.vBCST))(
            u"pICMSST="_s, numero(c.pICMSST))(u"vICMSST="_s, numero(c.vICMSST))(
            u"vBCSTRet="_s, numero(c.vBCSTRet))(u"vICMSSTRet="_s, numero(c.vICMSSTRet))(
            u"pCredSN="_s, numero(c.pCredSN))(u"vCredICMSSN="_s, numero(c.vCredICMSSN));
        const GrupoICMSUFDest &uf = i.ICMSUFDest;
        linhas(novoGrupo(imposto, u"ICMSUFDest"_s))(u"vBCUFDest="_s, numero(uf.vBCUFDest))(
            u"pFCPUFDest="_s, numero(uf.pFCPUFDest))(u"pICMSUFDest="_s, numero(uf.pICMSUFDest))(
            u"pICMSInter="_s, numero(uf.pICMSInter))(u"pICMSInterPart="_s, numero(uf.pICMSInterPart))(
            u"vFCPUFDest="_s, numero(uf.vFCPUFDest))(u"vICMSUFDest="_s, numero(uf.vICMSUFDest))(
            u"vICMSUFRemet="_s, numero(uf.vICMSUFRemet));
    }
    // Shared threshold for the optional groups below. The comparison is strict, so a base of
    // exactly zero leaves the group out.
    const rtl::Currency zero;
    if (i.IPI.vBC > zero) {
        const GrupoIPI &p = i.IPI;
        linhas(novoGrupo(imposto, u"IPI"_s))(u"CST="_s, CSTIPIToStr(p.CST))(u"clEnq="_s, p.clEnq)(
            u"CNPJProd="_s, p.CNPJProd)(u"cSelo="_s, p.cSelo)(u"qSelo="_s, inteiro(p.qSelo))(
            u"cEnq="_s, p.cEnq)(u"vBC="_s, numero(p.vBC))(u"qUnid="_s, numero(p.qUnid))(
            u"vUnid="_s, numero(p.vUnid))(u"pIPI="_s, numero(p.pIPI))(u"vIPI="_s, numero(p.vIPI));
    }
    if (i.II.vBc > zero)
        linhas(novoGrupo(imposto, u"II"_s))(u"vBc="_s, numero(i.II.vBc))(u"vDespAdu="_s,
            numero(i.II.vDespAdu))(u"vII="_s, numero(i.II.vII))(u"vIOF="_s, numero(i.II.vIOF));

    const GrupoPIS &pis = i.PIS;
    // Kept in a variable, unlike the other groups, because the lines depend on the CST and are
    // added in steps. It refers to a child of imposto, so its last use has to come before the
    // PISST group is appended to that same list.
    Grupo gPis = linhas(novoGrupo(imposto, u"PIS"_s));
    // The branches compare the official text code and not the enum value. Codes 01 and 02 show
    // base and percentage, 03 shows quantity and value per unit, and 99 shows both sets. Any other
    // code leaves the group with its CST line alone: for "07" that is just "CST=07".
    const QString cstPis = CSTPISToStr(pis.CST);
    gPis(u"CST="_s, cstPis);
    if (cstPis == u"01" || cstPis == u"02")
        gPis(u"vBC="_s, numero(pis.vBC))(u"pPIS="_s, numero(pis.pPIS))(u"vPIS="_s, numero(pis.vPIS));
    else if (cstPis == u"03")
        gPis(u"qBCProd="_s, numero(pis.qBCProd))(u"vAliqProd="_s, numero(pis.vAliqProd))(
            u"vPIS="_s, numero(pis.vPIS));
    else if (cstPis == u"99")
        gPis(u"vBC="_s, numero(pis.vBC))(u"pPIS="_s, numero(pis.pPIS))(u"qBCProd="_s, numero(pis.qBCProd))(
            u"vAliqProd="_s, numero(pis.vAliqProd))(u"vPIS="_s, numero(pis.vPIS));
    if (i.PISST.vBc > zero)
        linhas(novoGrupo(imposto, u"PISST"_s))(u"vBc="_s, numero(i.PISST.vBc))(
            u"pPis="_s, numero(i.PISST.pPis))(u"qBCProd="_s, numero(i.PISST.qBCProd))(
            u"vAliqProd="_s, numero(i.PISST.vAliqProd))(u"vPIS="_s, numero(i.PISST.vPIS));

    const GrupoCOFINS &cof = i.COFINS;
    // Follows the PIS pattern, with the same codes choosing the same kinds of lines. The reference
    // is again into imposto's list, so COFINSST may be appended only after the last line here.
    Grupo gCofins = linhas(novoGrupo(imposto, u"COFINS"_s));
    const QString cstCofins = CSTCOFINSToStr(cof.CST);
    gCofins(u"CST="_s, cstCofins);
    if (cstCofins == u"01" || cstCofins == u"02")
        gCofins(u"vBC="_s, numero(cof.vBC))(u"pCOFINS="_s, numero(cof.pCOFINS))(
            u"vCOFINS="_s, numero(cof.vCOFINS));
    else if (cstCofins == u"03")
        gCofins(u"qBCProd="_s, numero(cof.qBCProd))(u"vAliqProd="_s, numero(cof.vAliqProd))(
            u"vCOFINS="_s, numero(cof.vCOFINS));
    else if (cstCofins == u"99")
        gCofins(u"vBC="_s, numero(cof.vBC))(u"pCOFINS="_s, numero(cof.pCOFINS))(u"qBCProd="_s,
            numero(cof.qBCProd))(u"vAliqProd="_s, numero(cof.vAliqProd))(u"vCOFINS="_s, numero(cof.vCOFINS));
    if (i.COFINSST.vBC > zero)
        linhas(novoGrupo(imposto, u"COFINSST"_s))(u"vBC="_s, numero(i.COFINSST.vBC))(
            u"pCOFINS="_s, numero(i.COFINSST.pCOFINS))(u"qBCProd="_s, numero(i.COFINSST.qBCProd))(
            u"vAliqProd="_s, numero(i.COFINSST.vAliqProd))(u"vCOFINS="_s, numero(i.COFINSST.vCOFINS));
}

// Gives the text to show for a failure. The component's own exceptions carry theirs as a message,
// while others offer only the bytes of what(), which are decoded with the system's local encoding.
// The parameter has to be a reference to the exception caught: a copy as std::exception would lose
// the derived type and the cast would then fail.
QString motivo(const std::exception &e)
{
    const auto *doComponente = dynamic_cast<const EACBrNFeException *>(&e);
    return doComponente ? doComponente->message() : QString::fromLocal8Bit(e.what());
}

} // namespace

QString CarregaDocumentosNFe(TACBrNFe &ACBrNFe1, const QString &arquivo, QList<DocumentoNFe> &documentos)
{
    // Both results are emptied before anything is read, so documents of a file opened earlier
    // can't remain beside those of the new one. The TXT route relies on this, as it leaves the
    // component's notes untouched.
    ACBrNFe1.NotasFiscais.Clear();
    documentos.clear();
    try {
        TNFeRTXT leitor(documentos);
        leitor.CarregarArquivo(arquivo);
        // Three outcomes: true ends the load with the documents filled in by the reader, false
        // means that the file goes on to the XML loader below, and an exception refuses the file
        // without trying XML.
        if (leitor.LerTxt())
            return {};
    } catch (const std::exception &e) {
        // A file that begins as the TXT layout and breaks it is refused as
        // any other that is no note; the XML loader would not know it either.
        documentos.clear();
        return motivo(e);
    }
    try {
        ACBrNFe1.NotasFiscais.Clear();
        ACBrNFe1.NotasFiscais.LoadFromFile(arquivo, false);
        // One document per loaded note, in the loader's order. An exception on any of them drops
        // those already converted too, so the caller gets the whole file or nothing.
        for (int i = 0; i < ACBrNFe1.NotasFiscais.Count(); ++i)
            documentos.append(lerDocumentoNFe(ACBrNFe1.NotasFiscais.Items[i]));
        return {};
    } catch (const std::exception &e) {
        // The loader may have taken in some notes before failing, and a later note may fail to
        // convert after a complete load. Clearing both sides keeps the component and the list in
        // step.
        ACBrNFe1.NotasFiscais.Clear();
        documentos.clear();
        return motivo(e);
    }
}

// Groups are appended in the order in which they are to be shown, each finished before the next
// one is added to the root. Most groups appear even when empty; those of optional parts are tested
// on one key field.
NoArvore ArvoreDocumentoNFe(const DocumentoNFe &NFe)
{
    // The ID serves twice, as the root's own text and as its first line.
    NoArvore raiz { NFe.infNFe.ID, {} };
    linhas(raiz)(u"ID= "_s, NFe.infNFe.ID);

    // Added without a test: a note that has no protocol still gets the group, with empty texts and
    // zero values.
    const GrupoProtocolo &prot = NFe.procNFe;
    linhas(novoGrupo(raiz, u"procNFe"_s))(u"tpAmb= "_s, TpAmbToStr(prot.tpAmb))(
        u"verAplic= "_s, prot.verAplic)(u"chNFe= "_s, prot.chNFe)(u"dhRecbto= "_s, dataHora(prot.dhRecbto))(
        u"nProt= "_s, prot.nProt)(u"digVal= "_s, prot.digVal)(u"cStat= "_s, inteiro(prot.cStat))(
        u"xMotivo= "_s, prot.xMotivo);

    const GrupoIde &ide = NFe.Ide;
    // This reference is valid only until Emit is appended to the root, so the lines and the
    // references of Ide have to be complete before that.
    NoArvore &noIde = novoGrupo(raiz, u"Ide"_s);
    linhas(noIde)(u"cNF= "_s, inteiro(ide.cNF))(u"natOp= "_s, ide.natOp)(u"indPag= "_s,
        IndpagToStr(ide.indPag))(u"modelo= "_s, inteiro(ide.modelo))(u"serie= "_s, inteiro(ide.serie))(
        u"nNF= "_s, inteiro(ide.nNF))(u"dEmi= "_s, data(ide.dEmi))(u"dSaiEnt= "_s, data(ide.dSaiEnt))(
        u"hSaiEnt= "_s, data(ide.hSaiEnt))(u"tpNF= "_s, tpNFToStr(ide.tpNF))(
        u"finNFe= "_s, FinNFeToStr(ide.finNFe))(u"verProc= "_s, ide.verProc)(u"cUF= "_s, inteiro(ide.cUF))(
        u"cMunFG= "_s, inteiro(ide.cMunFG))(u"tpImp= "_s, TpImpToStr(ide.tpImp))(u"tpEmis= "_s,
        TpEmisToStr(ide.tpEmis))(u"cDV= "_s, inteiro(ide.cDV))(u"tpAmb= "_s, TpAmbToStr(ide.tpAmb))(
        u"finNFe= "_s, FinNFeToStr(ide.finNFe))(u"procEmi= "_s, procEmiToStr(ide.procEmi))(
        u"verProc= "_s, ide.verProc)(u"dhCont= "_s, dataHora(ide.dhCont))(u"xJust= "_s, ide.xJust);
    referencias(noIde, ide.NFref);

    const GrupoEmit &emitente = NFe.Emit;
    NoArvore &noEmit = novoGrupo(raiz, u"Emit"_s);
    linhas(noEmit)(u"CNPJCPF= "_s, emitente.CNPJCPF)(u"IE="_s, emitente.IE)(u"xNome="_s, emitente.xNome)(
        u"xFant="_s, emitente.xFant)(u"IEST="_s, emitente.IEST)(u"IM="_s, emitente.IM)(
        u"CNAE="_s, emitente.CNAE)(u"CRT="_s, CRTToStr(emitente.CRT));
    endereco(noEmit, u"EnderEmit"_s, emitente.EnderEmit, u"UF"_s);

    const GrupoAvulsa &a = NFe.Avulsa;
    // The CNPJ of the tax office decides for the whole group; without it the other fields are not
    // shown even if filled.
    if (!a.CNPJ.isEmpty())
        linhas(novoGrupo(raiz, u"Avulsa"_s))(u"CNPJ="_s, a.CNPJ)(u"xOrgao="_s, a.xOrgao)(u"matr="_s, a.matr)(
            u"xAgente="_s, a.xAgente)(u"fone="_s, a.fone)(u"UF="_s, a.UF)(u"nDAR="_s, a.nDAR)(u"dEmi="_s,
            data(a.dEmi))(u"vDAR="_s, numero(a.vDAR))(u"repEmi="_s, a.repEmi)(u"dPag="_s, data(a.dPag));

    const GrupoDest &dest = NFe.Dest;
    NoArvore &noDest = novoGrupo(raiz, u"Dest"_s);
    linhas(noDest)(u"CNPJCPF= "_s, dest.CNPJCPF)(u"IE="_s, dest.IE)(u"ISUF="_s, dest.ISUF)(
        u"xNome="_s, dest.xNome)(u"email="_s, dest.email);
    endereco(noDest, u"EnderDest"_s, dest.EnderDest, u"UF="_s);

    // The index is passed from 0 and turned into a position from 1 by the callee. Each call
    // appends to the root, which may move the nodes added so far, so the references to Ide, Emit
    // and Dest must not be used after this loop.
    for (int i = 0; i < NFe.Det.size(); ++i)
        AdicionaItemNFe(raiz, NFe.Det[i], i);

    const GrupoTotal &t = NFe.Total;
    NoArvore &noTotal = novoGrupo(raiz, u"Total"_s);
    const GrupoICMSTot &it = t.ICMSTot;
    linhas(novoGrupo(noTotal, u"ICMSTot"_s))(u"vBC="_s, numero(it.vBC))(u"vICMS="_s, numero(it.vICMS))(
        u"vBCST="_s, numero(it.vBCST))(u"vST="_s, numero(it.vST))(u"vProd="_s, numero(it.vProd))(
        u"vFrete="_s, numero(it.vFrete))(u"vSeg="_s, numero(it.vSeg))(u"vDesc="_s, numero(it.vDesc))(
        u"vII="_s, numero(it.vII))(u"vIPI="_s, numero(it.vIPI))(u"vPIS="_s, numero(it.vPIS))(
        u"vCOFINS="_s, numero(it.vCOFINS))(u"vOutro="_s, numero(it.vOutro))(u"vNF="_s, numero(it.vNF))(
        u"vFCPUFDest="_s, numero(it.vFCPUFDest))(u"vICMSUFDest="_s, numero(it.vICMSUFDest))(
        u"vICMSUFRemet="_s, numero(it.vICMSUFRemet));
    // ISSQNtot is shown only when the note has services of some value, unlike ICMSTot and retTrib,
    // which are always present.
    if (t.ISSQNtot.vServ > rtl::Currency())
        linhas(novoGrupo(noTotal, u"ISSQNtot"_s))(u"vServ="_s, numero(t.ISSQNtot.vServ))(
            u"vBC="_s, numero(t.ISSQNtot.vBC))(u"vISS="_s, numero(t.ISSQNtot.vISS))(
            u"vPIS="_s, numero(t.ISSQNtot.vPIS))(u"vCOFINS="_s, numero(t.ISSQNtot.vCOFINS));
    const GrupoRetTrib &rt = t.retTrib;
    linhas(novoGrupo(noTotal, u"retTrib"_s))(u"vRetPIS="_s, numero(rt.vRetPIS))(
        u"vRetCOFINS="_s, numero(rt.vRetCOFINS))(u"vRetCSLL="_s, numero(rt.vRetCSLL))(
        u"vBCIRRF="_s, numero(rt.vBCIRRF))(u"vIRRF="_s, numero(rt.vIRRF))(
        u"vBCRetPrev="_s, numero(rt.vBCRetPrev))(u"vRetPrev="_s, numero(rt.vRetPrev));

    const GrupoTransp &tr = NFe.Transp;
    NoArvore &noTransp = novoGrupo(raiz, u"Transp"_s);
    // modFrete belongs to the transport as a whole but is shown as the first line of the carrier's
    // group. That group is always added, so the freight mode is visible even when no carrier is
    // named.
    linhas(novoGrupo(noTransp, u"Transporta"_s))(u"modFrete="_s, modFreteToStr(tr.modFrete))(
        u"CNPJCPF="_s, tr.Transporta.CNPJCPF)(u"xNome="_s, tr.Transporta.xNome)(u"IE="_s, tr.Transporta.IE)(
        u"xEnder="_s, tr.Transporta.xEnder)(u"xMun="_s, tr.Transporta.xMun)(u"UF="_s, tr.Transporta.UF);
    const GrupoRetTransp &ret = tr.retTransp;
    linhas(novoGrupo(noTransp, u"retTransp"_s))(u"vServ="_s, numero(ret.vServ))(
        u"vBCRet="_s, numero(ret.vBCRet))(u"pICMSRet="_s, numero(ret.pICMSRet))(
        u"vICMSRet="_s, numero(ret.vICMSRet))(u"CFOP="_s, ret.CFOP)(u"cMunFG="_s, numero(double(ret.cMunFG)));
    linhas(novoGrupo(noTransp, u"veicTransp"_s))(u"placa="_s, tr.veicTransp.placa)(
        u"UF="_s, tr.veicTransp.UF)(u"RNTC="_s, tr.veicTransp.RNTC);
    // The loops here count from 1 for the sake of the labels and subtract 1 to index the list. An
    // empty list adds no group.
    for (int p = 1; p <= tr.Reboque.size(); ++p) {
        const GrupoVeiculo &r = tr.Reboque[p - 1];
        linhas(novoGrupo(noTransp, u"Reboque"_s + nnn(p)))(u"placa="_s, r.placa)(u"UF="_s, r.UF)(
            u"RNTC="_s, r.RNTC);
    }
    for (int p = 1; p <= tr.Vol.size(); ++p) {
        const GrupoVol &v = tr.Vol[p - 1];
        NoArvore &noVol = novoGrupo(noTransp, u"Volume"_s + nnn(p));
        linhas(noVol)(u"qVol="_s, inteiro(v.qVol))(u"esp="_s, v.esp)(u"marca="_s, v.marca)(
            u"nVol="_s, v.nVol)(u"pesoL="_s, numero(v.pesoL))(u"pesoB"_s, numero(v.pesoB));
        // Each seal goes under the one before it, the first under its volume.
        NoArvore *pai = &noVol;
        for (int q = 1; q <= v.Lacres.size(); ++q) {
            // The label carries volume and seal: the second seal of the first volume is
            // "Lacre001002", found inside "Lacre001001".
            NoArvore &lacre = novoGrupo(*pai, u"Lacre"_s + nnn(p) + nnn(q));
            linhas(lacre)(u"nLacre="_s, v.Lacres[q - 1].nLacre);
            // Safe to keep across rounds because later seals are appended inside this node, and
            // the next volume starts over from its own node.
            pai = &lacre;
        }
    }

    const GrupoCobr &cobr = NFe.Cobr;
    // The Cobr and Fat nodes are added even for a note without billing; only the instalments
    // depend on the list.
    NoArvore &noCobr = novoGrupo(raiz, u"Cobr"_s);
    linhas(novoGrupo(noCobr, u"Fat"_s))(u"nFat="_s, cobr.Fat.nFat)(u"vOrig="_s, numero(cobr.Fat.vOrig))(
        u"vDesc="_s, numero(cobr.Fat.vDesc))(u"vLiq="_s, numero(cobr.Fat.vLiq));
    for (int p = 1; p <= cobr.Dup.size(); ++p) {
        const GrupoDup &d = cobr.Dup[p - 1];
        linhas(novoGrupo(noCobr, u"Duplicata"_s + nnn(p)))(u"nDup="_s, d.nDup)(u"dVenc="_s, data(d.dVenc))(
            u"vDup="_s, numero(d.vDup));
    }

    const GrupoInfAdic &inf = NFe.InfAdic;
    NoArvore &noInf = novoGrupo(raiz, u"InfAdic"_s);
    linhas(noInf)(u"infCpl="_s, inf.infCpl)(u"infAdFisco="_s, inf.infAdFisco);
    // The three lists below are numbered separately, each from 001, under the same InfAdic node.
    for (int p = 1; p <= inf.obsCont.size(); ++p)
        linhas(novoGrupo(noInf, u"obsCont"_s + nnn(p)))(u"xCampo="_s, inf.obsCont[p - 1].xCampo)(
            u"xTexto="_s, inf.obsCont[p - 1].xTexto);
    for (int p = 1; p <= inf.obsFisco.size(); ++p)
        linhas(novoGrupo(noInf, u"obsFisco"_s + nnn(p)))(u"xCampo="_s, inf.obsFisco[p - 1].xCampo)(
            u"xTexto="_s, inf.obsFisco[p - 1].xTexto);
    for (int p = 1; p <= inf.procRef.size(); ++p)
        linhas(novoGrupo(noInf, u"procRef"_s + nnn(p)))(u"nProc="_s, inf.procRef[p - 1].nProc)(
            u"indProc="_s, indProcToStr(inf.procRef[p - 1].indProc));

    // The state of embarkation decides for the export group, and the xNEmp field in the same way
    // for the purchase group after it.
    if (!NFe.exporta.UFembarq.isEmpty())
        linhas(novoGrupo(raiz, u"exporta"_s))(u"UFembarq="_s, NFe.exporta.UFembarq)(
            u"xLocEmbarq="_s, NFe.exporta.xLocEmbarq);
    if (!NFe.compra.xNEmp.isEmpty())
        linhas(novoGrupo(raiz, u"compra"_s))(u"xNEmp="_s, NFe.compra.xNEmp)(u"xPed="_s, NFe.compra.xPed)(
            u"xCont="_s, NFe.compra.xCont);
    return raiz;
}

// Everything about the item hangs under a single Produto node: its own lines, import declarations,
// vehicle, medicines, weapons, fuel and at last the taxes. The node is the newest child of the
// root and stays put while this runs, since nothing else is appended to the root until the
// function returns.
void AdicionaItemNFe(NoArvore &raiz, const GrupoDet &item, int i)
{
    // The label number comes from the place in the list, while the nItem line shows the number
    // stored in the item; the two need not agree.
    const int p = i + 1;
    const GrupoProd &pr = item.Prod;
    NoArvore &produto = novoGrupo(raiz, u"Produto"_s + nnn(p));
    linhas(produto)(u"nItem="_s, inteiro(pr.nItem))(u"cProd="_s, pr.cProd)(u"cEAN="_s, pr.cEAN)(u"xProd="_s,
        pr.xProd)(u"NCM="_s, pr.NCM)(u"EXTIPI="_s, pr.EXTIPI)(u"CFOP="_s, pr.CFOP)(u"uCom="_s, pr.uCom)(
        u"qCom="_s, numero(pr.qCom))(u"vUnCom="_s, numero(pr.vUnCom))(u"vProd="_s, numero(pr.vProd))(
        u"cEANTrib="_s, pr.cEANTrib)(u"uTrib="_s, pr.uTrib)(u"qTrib="_s, numero(pr.qTrib))(
        u"vUnTrib="_s, numero(pr.vUnTrib))(u"vFrete="_s, numero(pr.vFrete))(u"vSeg="_s, numero(pr.vSeg))(
        u"vDesc="_s, numero(pr.vDesc))(u"vOutro="_s, numero(pr.vOutro))(u"indTot="_s, indTotToStr(pr.IndTot))(
        u"xPed="_s, pr.xPed)(u"nItemPedido="_s, pr.nItemPed)(u"infAdProd="_s, item.infAdProd);

    // The declarations end at the first without a number.
    for (int q = 1; q <= pr.DI.size() && !pr.DI[q - 1].nDi.isEmpty(); ++q) {
        const GrupoDI &di = pr.DI[q - 1];
        NoArvore &noDi = novoGrupo(produto, u"DI"_s + nnn(q));
        linhas(noDi)(u"nDi="_s, di.nDi)(u"dDi="_s, data(di.dDi))(u"xLocDesemb="_s, di.xLocDesemb)(
            u"UFDesemb="_s, di.UFDesemb)(u"dDesemb="_s, data(di.dDesemb))(u"cExportador="_s, di.cExportador);
        // The additions start again at 001 under each declaration, so LADI001 can occur several
        // times within one item.
        for (int r = 1; r <= di.adi.size(); ++r) {
            const GrupoAdi &adi = di.adi[r - 1];
            linhas(novoGrupo(noDi, u"LADI"_s + nnn(r)))(u"nAdicao="_s, inteiro(adi.nAdicao))(u"nSeqAdi="_s,
                inteiro(adi.nSeqAdi))(u"cFabricante="_s, adi.cFabricante)(u"vDescDI="_s, numero(adi.vDescDI));
        }
    }

    const GrupoVeicProd &v = pr.veicProd;
    // The chassis number decides whether the item is a vehicle. An item has one such group at
    // most, hence no number in its label.
    if (!v.chassi.isEmpty())
        linhas(novoGrupo(produto, u"Veiculo"_s))(u"tpOP="_s, tpOPToStr(v.tpOP))(u"chassi="_s, v.chassi)(
            u"cCor="_s, v.cCor)(u"xCor="_s, v.xCor)(u"pot="_s, v.pot)(u"Cilin="_s, v.Cilin)(
            u"pesoL="_s, v.pesoL)(u"pesoB="_s, v.pesoB)(u"nSerie="_s, v.nSerie)(u"tpComb="_s, v.tpComb)(
            u"nMotor="_s, v.nMotor)(u"CMT="_s, v.CMT)(u"dist="_s, v.dist)(u"anoMod="_s, inteiro(v.anoMod))(
            u"anoFab="_s, inteiro(v.anoFab))(u"tpPint="_s, v.tpPint)(u"tpVeic="_s, inteiro(v.tpVeic))(
            u"espVeic="_s, inteiro(v.espVeic))(u"VIN="_s, v.VIN)(u"condVeic="_s, condVeicToStr(v.condVeic))(
            u"cMod="_s, v.cMod);

    // Medicines and weapons are numbered from 001 within the item, independently of the item's own
    // position.
    for (int q = 1; q <= pr.med.size(); ++q) {
        const GrupoMed &m = pr.med[q - 1];
        linhas(novoGrupo(produto, u"Medicamento"_s + nnn(q)))(u"nLote="_s, m.nLote)(u"qLote="_s,
            numero(m.qLote))(u"dFab="_s, data(m.dFab))(u"dVal="_s, data(m.dVal))(u"vPMC="_s, numero(m.vPMC));
    }
    for (int q = 1; q <= pr.arma.size(); ++q) {
        const GrupoArma &a = pr.arma[q - 1];
        linhas(novoGrupo(produto, u"Arma"_s + nnn(q)))(u"nSerie="_s, a.nSerie)(
            u"tpArma="_s, tpArmaToStr(a.tpArma))(u"nCano="_s, a.nCano)(u"descr="_s, a.descr);
    }
    // The position is passed on because the fuel subgroups take the item's number in their labels.
    // A product code of zero means that the item is not fuel.
    if (pr.comb.cProdANP > 0)
        combustivel(produto, pr.comb, p);

    impostos(produto, item.Imposto);
}
