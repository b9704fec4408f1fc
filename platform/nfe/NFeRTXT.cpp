/*
 * Reads the pipe-separated text layout of the NF-e into DocumentoNFe objects. CarregarArquivo puts
 * the bytes in m_conteudo; LerTxt, called after it, decodes them and takes them line by line,
 * looking each record up in the table of registros(). A table entry gives the field names in
 * order, what must be open before the record and the function that stores it, while a Leitura
 * carries the notes and what was seen so far. LerTxt answers false for another layout, raises
 * EACBrNFeException for a broken text and hands over m_documentos at the end.
 */
#include "platform/nfe/NFeRTXT.h"

#include <QFile>
#include <QStringDecoder>

#include <initializer_list>
#include <vector>

#include "platform/nfe/CamposNFe.h"
#include "platform/nfe/NFeException.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Win1252.h"

using namespace nfe;

namespace {

// What a record needs open before it: its note, its item, the item's import
// declaration or the note's volume.
enum class Dentro { Nota, Item, Declaracao, Volume };

// Declared ahead because Aplicar takes a Leitura and the table entry below holds an Aplicar.
struct Leitura;
using Aplicar = void (*)(Leitura &, const CamposNFe &);

// One line of the layout table. A captureless lambda, a plain function or an instance of em<>
// converts to the function pointer, so an entry needs no state of its own.
struct Registro
{
    const char *id;
    // Checked by LerTxt before `aplicar` runs, so that the function may take the last item,
    // declaration or volume without asking whether there is one.
    Dentro dentro;
    // The position is the contract: the first name takes the first value after the record id.
    // Swapping two names here would store values in the wrong fields with no error if both have
    // the same type.
    std::vector<const char *> campos;
    Aplicar aplicar; // nullptr: a record of the layout that the model does not hold
};

// The note being read and what it has had so far.
struct Leitura
{
    // The last entry is the note being filled; the earlier ones have passed their checks.
    QList<DocumentoNFe> documentos;
    // These three flags answer whether the last() of the matching list exists. They are cleared
    // when a new note begins, and temDeclaracao with each new item too.
    bool temItem = false;
    bool temDeclaracao = false;
    bool temVolume = false;
    // Ids are stored in upper case whatever the file wrote, so lookups must use upper case as
    // well: "C02A", not "C02a".
    QStringList vistos; // record ids of the note
    QStringList vistosItem; // record ids of the current item

    // Needs a note already begun; LerTxt refuses a record that comes before the first A.
    DocumentoNFe &doc() { return documentos.last(); }
    // Needs an open item, which Dentro::Item ensures for the records that use it.
    GrupoDet &det() { return doc().Det.last(); }
};

// The unused parameter gives it the signature of Aplicar. The table can then name it directly for
// BA10 and B19, which add a reference without keeping its fields, and the other reference records
// call it before filling the new entry.
void novaReferencia(Leitura &l, const CamposNFe &)
{
    l.doc().Ide.NFref.append(GrupoNFref());
}

// One filler per model group, for the records that share it.
template <class G, G &(*grupo)(Leitura &)> void em(Leitura &l, const CamposNFe &c)
{
    // Several records fill one group in turn, as C brings the name and C02 the CNPJ of the same
    // Emit. This relies on preencher leaving alone the fields a record does not carry.
    preencher(grupo(l), c);
}

// This accessor and the ones below are named functions so that they can be template arguments of
// em<>. They look the group up at each call, because a reference kept from one record to the next
// could dangle once a list grows.
GrupoEmit &emitente(Leitura &l)
{
    return l.doc().Emit;
}
GrupoDest &destinatario(Leitura &l)
{
    return l.doc().Dest;
}
GrupoICMS &icms(Leitura &l)
{
    return l.det().Imposto.ICMS;
}
// Filled from up to four records: O gives cEnq, O07 the CST and vIPI, then O10 or O11 the base on
// which the tax was computed.
GrupoIPI &ipi(Leitura &l)
{
    return l.det().Imposto.IPI;
}
GrupoPIS &pis(Leitura &l)
{
    return l.det().Imposto.PIS;
}
// Kept apart from PIS because the field names are the same: R02 and Q02 both carry vBC and pPIS,
// and one target for both would let the later record overwrite the earlier.
GrupoPISST &pisst(Leitura &l)
{
    return l.det().Imposto.PISST;
}
GrupoCOFINS &cofins(Leitura &l)
{
    return l.det().Imposto.COFINS;
}
GrupoCOFINSST &cofinsst(Leitura &l)
{
    return l.det().Imposto.COFINSST;
}
// W02 brings most totals, and W04c, W04e and W04g add one field each to the same group.
GrupoICMSTot &icmsTot(Leitura &l)
{
    return l.doc().Total.ICMSTot;
}
GrupoTransporta &transporta(Leitura &l)
{
    return l.doc().Transp.Transporta;
}

// Built once, at the first call, and never changed afterwards, so pointers to its entries stay
// valid. A record with a null function still has to be listed: its place and field count are
// checked and its id is noted, whereas an id missing from the table stops the reading. Entries
// that use emplace_back may repeat within their parent; those that fill a fixed group write into
// the same one again.
const std::vector<Registro> &registros()
{
    // The 4.00 records of the free emitter, fields in their order.
    static const std::vector<Registro> lista = {
        { "A", Dentro::Nota, { "versao", "Id" },
            [](Leitura &l, const CamposNFe &c) { c.ler("Id", l.doc().infNFe.ID); } },
        { "B", Dentro::Nota,
            { "cUF", "cNF", "natOp", "mod", "serie", "nNF", "dhEmi", "dhSaiEnt", "tpNF", "idDest", "cMunFG",
                "tpImp", "tpEmis", "cDV", "tpAmb", "finNFe", "indFinal", "indPres", "procEmi", "verProc",
                "dhCont", "xJust" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().Ide, c); } },
        { "BA", Dentro::Nota, {}, nullptr },
        { "BA02", Dentro::Nota, { "refNFe" },
            [](Leitura &l, const CamposNFe &c) {
                // The new entry must exist before last() is taken, or the key would go into the
                // previous reference, or into an empty list for the first one.
                novaReferencia(l, c);
                c.ler("refNFe", l.doc().Ide.NFref.last().refNFe);
            } },
        { "BA03", Dentro::Nota, { "cUF", "AAMM", "CNPJ", "mod", "serie", "nNF" },
            [](Leitura &l, const CamposNFe &c) {
                // BA03 opens its own reference too: a BA02 followed by a BA03 gives two NFref
                // entries, the first with a key and the second with a RefNF.
                novaReferencia(l, c);
                preencher(l.doc().Ide.NFref.last().RefNF, c);
            } },
        { "BA10", Dentro::Nota, { "cUF", "AAMM", "IE", "mod", "serie", "nNF" }, novaReferencia },
        { "BA13", Dentro::Nota, { "CNPJ" }, nullptr },
        { "BA14", Dentro::Nota, { "CPF" }, nullptr },
        { "B19", Dentro::Nota, { "refCTe" }, novaReferencia },
        { "BA20", Dentro::Nota, { "mod", "nECF", "nCOO" },
            [](Leitura &l, const CamposNFe &c) {
                // As with the other kinds, the entry is added first and then filled through
                // last().
                novaReferencia(l, c);
                preencher(l.doc().Ide.NFref.last().RefECF, c);
            } },
        { "C", Dentro::Nota, { "xNome", "xFant", "IE", "IEST", "IM", "CNAE", "CRT" },
            em<GrupoEmit, emitente> },
        { "C02", Dentro::Nota, { "CNPJ" }, em<GrupoEmit, emitente> },
        { "C02a", Dentro::Nota, { "CPF" }, em<GrupoEmit, emitente> },
        { "C05", Dentro::Nota,
            { "xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF", "CEP", "cPais", "xPais", "fone" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().Emit.EnderEmit, c); } },
        { "D", Dentro::Nota,
            { "CNPJ", "xOrgao", "matr", "xAgente", "fone", "UF", "nDAR", "dEmi", "vDAR", "repEmi", "dPag" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().Avulsa, c); } },
        { "E", Dentro::Nota, { "xNome", "indIEDest", "IE", "ISUF", "IM", "email" },
            em<GrupoDest, destinatario> },
        { "E02", Dentro::Nota, { "CNPJ" }, em<GrupoDest, destinatario> },
        { "E03", Dentro::Nota, { "CPF" }, em<GrupoDest, destinatario> },
        { "E03a", Dentro::Nota, { "idEstrangeiro" }, nullptr },
        { "E05", Dentro::Nota,
            { "xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF", "CEP", "cPais", "xPais", "fone" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().Dest.EnderDest, c); } },
        { "F", Dentro::Nota, { "xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF" }, nullptr },
        { "F02", Dentro::Nota, { "CNPJ" }, nullptr },
        { "F02a", Dentro::Nota, { "CPF" }, nullptr },
        { "F02b", Dentro::Nota, { "xNome" }, nullptr },
        { "G", Dentro::Nota, { "xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF" }, nullptr },
        { "G02", Dentro::Nota, { "CNPJ" }, nullptr },
        { "G02a", Dentro::Nota, { "CPF" }, nullptr },
        { "G02b", Dentro::Nota, { "xNome" }, nullptr },
        { "GA", Dentro::Nota, {}, nullptr },
        { "GA02", Dentro::Nota, { "CNPJ" }, nullptr },
        { "GA03", Dentro::Nota, { "CPF" }, nullptr },
        { "H", Dentro::Nota, { "item", "infAdProd" },
            [](Leitura &l, const CamposNFe &c) {
                // H creates the item that the I, N, O, Q and S records after it fill through
                // det(). The reference is used before anything else can be appended to Det.
                GrupoDet &det = l.doc().Det.emplace_back();
                c.ler("item", det.Prod.nItem);
                // In this layout the item's additional text comes with H, ahead of the product's
                // own record I.
                c.ler("infAdProd", det.infAdProd);
            } },
        { "I", Dentro::Item,
            { "cProd", "cEAN", "xProd", "NCM", "EXTIPI", "CFOP", "uCom", "qCom", "vUnCom", "vProd",
                "cEANTrib", "uTrib", "qTrib", "vUnTrib", "vFrete", "vSeg", "vDesc", "vOutro", "indTot",
                "xPed", "nItemPed", "nFCI", "cBenef" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.det().Prod, c); } },
        { "I05A", Dentro::Item, { "NVE" }, nullptr },
        { "I05C", Dentro::Item, { "CEST", "indEscala", "CNPJFab" }, nullptr },
        { "I18", Dentro::Item,
            { "nDI", "dDI", "xLocDesemb", "UFDesemb", "dDesemb", "tpViaTransp", "vAFRMM", "tpIntermedio",
                "CNPJ", "UFTerceiro", "cExportador" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.det().Prod.DI.emplace_back(), c); } },
        { "I25", Dentro::Declaracao, { "nAdicao", "nSeqAdic", "cFabricante", "vDescDI", "nDraw" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.det().Prod.DI.last().adi.emplace_back(), c); } },
        { "I50", Dentro::Item, { "nDraw" }, nullptr },
        { "I52", Dentro::Item, { "nRE", "chNFe", "qExport" }, nullptr },
        { "I80", Dentro::Item, { "nLote", "qLote", "dFab", "dVal", "cAgreg" }, nullptr },
        { "JA", Dentro::Item,
            { "tpOp", "chassi", "cCor", "xCor", "pot", "cilin", "pesoL", "pesoB", "nSerie", "tpComb",
                "nMotor", "CMT", "dist", "anoMod", "anoFab", "tpPint", "tpVeic", "espVeic", "VIN", "condVeic",
                "cMod", "cCorDENATRAN", "lota", "tpRest" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.det().Prod.veicProd, c); } },
        { "K", Dentro::Item, { "cProdANVISA", "vPMC" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.det().Prod.med.emplace_back(), c); } },
        { "L", Dentro::Item, { "tpArma", "nSerie", "nCano", "descr" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.det().Prod.arma.emplace_back(), c); } },
        { "LA", Dentro::Item,
            { "cProdANP", "descANP", "pGLP", "pGNn", "pGNi", "vPart", "CODIF", "qTemp", "UFCons" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.det().Prod.comb, c); } },
        { "LA07", Dentro::Item, { "qBCProd", "vAliqProd", "vCIDE" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.det().Prod.comb.CIDE, c); } },
        { "LA11", Dentro::Item, { "nBico", "nBomba", "nTanque", "vEncIni", "vEncFin" }, nullptr },
        { "LB", Dentro::Item, { "nRECOPI" }, nullptr },
        { "M", Dentro::Item, { "vTotTrib" }, nullptr },
        { "N", Dentro::Item, {}, nullptr },
        { "N02", Dentro::Item, { "orig", "CST", "modBC", "vBC", "pICMS", "vICMS", "pFCP", "vFCP" },
            em<GrupoICMS, icms> },
        { "N03", Dentro::Item,
            { "orig", "CST", "modBC", "vBC", "pICMS", "vICMS", "vBCFCP", "pFCP", "vFCP", "modBCST", "pMVAST",
                "pRedBCST", "vBCST", "pICMSST", "vICMSST", "vBCFCPST", "pFCPST", "vFCPST" },
            em<GrupoICMS, icms> },
        { "N04", Dentro::Item,
            { "orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS", "vBCFCP", "pFCP", "vFCP",
                "vICMSDeson", "motDesICMS" },
            em<GrupoICMS, icms> },
        { "N05", Dentro::Item,
            { "orig", "CST", "modBCST", "pMVAST", "pRedBCST", "vBCST", "pICMSST", "vICMSST", "vBCFCPST",
                "pFCPST", "vFCPST", "vICMSDeson", "motDesICMS" },
            em<GrupoICMS, icms> },
        { "N06", Dentro::Item, { "orig", "CST", "vICMSDeson", "motDesICMS" }, em<GrupoICMS, icms> },
        { "N07", Dentro::Item,
            { "orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMSOp", "pDif", "vICMSDif", "vICMS",
                "vBCFCP", "pFCP", "vFCP" },
            em<GrupoICMS, icms> },
        { "N08", Dentro::Item,
            { "orig", "CST", "vBCSTRet", "pST", "vICMSSTRet", "vBCFCPSTRet", "pFCPSTRet", "vFCPSTRet",
                "pRedBCEfet", "vBCEfet", "pICMSEfet", "vICMSEfet" },
            em<GrupoICMS, icms> },
        { "N09", Dentro::Item,
            { "orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS", "vBCFCP", "pFCP", "vFCP", "modBCST",
                "pMVAST", "pRedBCST", "vBCST", "pICMSST", "vICMSST", "vBCFCPST", "pFCPST", "vFCPST",
                "vICMSDeson", "motDesICMS" },
            em<GrupoICMS, icms> },
        { "N10", Dentro::Item,
            { "orig", "CST", "modBC", "vBC", "pRedBC", "pICMS", "vICMS", "vBCFCP", "pFCP", "vFCP", "modBCST",
                "pMVAST", "pRedBCST", "vBCST", "pICMSST", "vICMSST", "vBCFCPST", "pFCPST", "vFCPST",
                "vICMSDeson", "motDesICMS" },
            em<GrupoICMS, icms> },
        { "N10a", Dentro::Item,
            { "orig", "CST", "modBC", "vBC", "pRedBC", "pICMS", "vICMS", "modBCST", "pMVAST", "pRedBCST",
                "vBCST", "pICMSST", "vICMSST", "pBCOp", "UFST" },
            em<GrupoICMS, icms> },
        { "N10b", Dentro::Item, { "orig", "CST", "vBCSTRet", "vICMSSTRet", "vBCSTDest", "vICMSSTDest" },
            em<GrupoICMS, icms> },
        { "N10c", Dentro::Item, { "orig", "CSOSN", "pCredSN", "vCredICMSSN" }, em<GrupoICMS, icms> },
        { "N10d", Dentro::Item, { "orig", "CSOSN" }, em<GrupoICMS, icms> },
        { "N10e", Dentro::Item,
            { "orig", "CSOSN", "modBCST", "pMVAST", "pRedBCST", "vBCST", "pICMSST", "vICMSST", "vBCFCPST",
                "pFCPST", "vFCPST", "pCredSN", "vCredICMSSN" },
            em<GrupoICMS, icms> },
        { "N10f", Dentro::Item,
            { "orig", "CSOSN", "modBCST", "pMVAST", "pRedBCST", "vBCST", "pICMSST", "vICMSST", "vBCFCPST",
                "pFCPST", "vFCPST" },
            em<GrupoICMS, icms> },
        { "N10g", Dentro::Item,
            { "orig", "CSOSN", "vBCSTRet", "pST", "vICMSSTRet", "vBCFCPSTRet", "pFCPSTRet", "vFCPSTRet" },
            em<GrupoICMS, icms> },
        { "N10h", Dentro::Item,
            { "orig", "CSOSN", "modBC", "vBC", "pRedBC", "pICMS", "vICMS", "modBCST", "pMVAST", "pRedBCST",
                "vBCST", "pICMSST", "vICMSST", "vBCFCPST", "pFCPST", "vFCPST", "pCredSN", "vCredICMSSN" },
            em<GrupoICMS, icms> },
        { "NA", Dentro::Item,
            { "vBCUFDest", "vBCFCPUFDest", "pFCPUFDest", "pICMSUFDest", "pICMSInter", "pICMSInterPart",
                "vFCPUFDest", "vICMSUFDest", "vICMSUFRemet" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.det().Imposto.ICMSUFDest, c); } },
        { "O", Dentro::Item, { "CNPJProd", "cSelo", "qSelo", "cEnq" }, em<GrupoIPI, ipi> },
        { "O07", Dentro::Item, { "CST", "vIPI" }, em<GrupoIPI, ipi> },
        { "O08", Dentro::Item, { "CST" }, em<GrupoIPI, ipi> },
        { "O10", Dentro::Item, { "vBC", "pIPI" }, em<GrupoIPI, ipi> },
        { "O11", Dentro::Item, { "qUnid", "vUnid" }, em<GrupoIPI, ipi> },
        { "P", Dentro::Item, { "vBC", "vDespAdu", "vII", "vIOF" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.det().Imposto.II, c); } },
        { "Q", Dentro::Item, {}, nullptr },
        { "Q02", Dentro::Item, { "CST", "vBC", "pPIS", "vPIS" }, em<GrupoPIS, pis> },
        { "Q03", Dentro::Item, { "CST", "qBCProd", "vAliqProd", "vPIS" }, em<GrupoPIS, pis> },
        { "Q04", Dentro::Item, { "CST" }, em<GrupoPIS, pis> },
        { "Q05", Dentro::Item, { "CST", "vPIS" }, em<GrupoPIS, pis> },
        { "Q07", Dentro::Item, { "vBC", "pPIS" }, em<GrupoPIS, pis> },
        { "Q10", Dentro::Item, { "qBCProd", "vAliqProd" }, em<GrupoPIS, pis> },
        { "R", Dentro::Item, { "vPIS" }, em<GrupoPISST, pisst> },
        { "R02", Dentro::Item, { "vBC", "pPIS" }, em<GrupoPISST, pisst> },
        { "R04", Dentro::Item, { "qBCProd", "vAliqProd" }, em<GrupoPISST, pisst> },
        { "S", Dentro::Item, {}, nullptr },
        { "S02", Dentro::Item, { "CST", "vBC", "pCOFINS", "vCOFINS" }, em<GrupoCOFINS, cofins> },
        { "S03", Dentro::Item, { "CST", "qBCProd", "vAliqProd", "vCOFINS" }, em<GrupoCOFINS, cofins> },
        { "S04", Dentro::Item, { "CST" }, em<GrupoCOFINS, cofins> },
        { "S05", Dentro::Item, { "CST", "vCOFINS" }, em<GrupoCOFINS, cofins> },
        { "S07", Dentro::Item, { "vBC", "pCOFINS" }, em<GrupoCOFINS, cofins> },
        { "S09", Dentro::Item, { "qBCProd", "vAliqProd" }, em<GrupoCOFINS, cofins> },
        { "T", Dentro::Item, { "vCOFINS" }, em<GrupoCOFINSST, cofinsst> },
        { "T02", Dentro::Item, { "vBC", "pCOFINS" }, em<GrupoCOFINSST, cofinsst> },
        { "T04", Dentro::Item, { "qBCProd", "vAliqProd" }, em<GrupoCOFINSST, cofinsst> },
        { "U", Dentro::Item,
            { "vBC", "vAliq", "vISSQN", "cMunFG", "cListServ", "vDeducao", "vOutro", "vDescIncond",
                "vDescCond", "vISSRet", "indISS", "cServico", "cMun", "cPais", "nProcesso", "indIncentivo" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.det().Imposto.ISSQN, c); } },
        { "UA", Dentro::Item, { "pDevol" }, nullptr },
        { "UA03", Dentro::Item, { "vIPIDevol" }, nullptr },
        { "W", Dentro::Nota, {}, nullptr },
        { "W02", Dentro::Nota,
            { "vBC", "vICMS", "vICMSDeson", "vFCP", "vBCST", "vST", "vFCPST", "vFCPSTRet", "vProd", "vFrete",
                "vSeg", "vDesc", "vII", "vIPI", "vIPIDevol", "vPIS", "vCOFINS", "vOutro", "vNF", "vTotTrib" },
            em<GrupoICMSTot, icmsTot> },
        { "W04c", Dentro::Nota, { "vFCPUFDest" }, em<GrupoICMSTot, icmsTot> },
        { "W04e", Dentro::Nota, { "vICMSUFDest" }, em<GrupoICMSTot, icmsTot> },
        { "W04g", Dentro::Nota, { "vICMSUFRemet" }, em<GrupoICMSTot, icmsTot> },
        { "W17", Dentro::Nota,
            { "vServ", "vBC", "vISS", "vPIS", "vCOFINS", "dCompet", "vDeducao", "vOutro", "vDescIncond",
                "vDescCond", "vISSRet", "cRegTrib" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().Total.ISSQNtot, c); } },
        { "W23", Dentro::Nota,
            { "vRetPIS", "vRetCOFINS", "vRetCSLL", "vBCIRRF", "vIRRF", "vBCRetPrev", "vRetPrev" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().Total.retTrib, c); } },
        { "X", Dentro::Nota, { "modFrete" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().Transp, c); } },
        { "X03", Dentro::Nota, { "xNome", "IE", "xEnder", "xMun", "UF" }, em<GrupoTransporta, transporta> },
        { "X04", Dentro::Nota, { "CNPJ" }, em<GrupoTransporta, transporta> },
        { "X05", Dentro::Nota, { "CPF" }, em<GrupoTransporta, transporta> },
        { "X11", Dentro::Nota, { "vServ", "vBCRet", "pICMSRet", "vICMSRet", "CFOP", "cMunFG" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().Transp.retTransp, c); } },
        { "X18", Dentro::Nota, { "placa", "UF", "RNTC" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().Transp.veicTransp, c); } },
        { "X22", Dentro::Nota, { "placa", "UF", "RNTC" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().Transp.Reboque.emplace_back(), c); } },
        { "X25a", Dentro::Nota, { "vagao" }, nullptr },
        { "X25b", Dentro::Nota, { "balsa" }, nullptr },
        { "X26", Dentro::Nota, { "qVol", "esp", "marca", "nVol", "pesoL", "pesoB" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().Transp.Vol.emplace_back(), c); } },
        { "X33", Dentro::Volume, { "nLacre" },
            [](Leitura &l, const CamposNFe &c) {
                // Dentro::Volume guarantees an X26 earlier in this note, so Vol has a last entry;
                // each X33 adds one seal to it.
                preencher(l.doc().Transp.Vol.last().Lacres.emplace_back(), c);
            } },
        { "Y", Dentro::Nota, {}, nullptr },
        { "Y02", Dentro::Nota, { "nFat", "vOrig", "vDesc", "vLiq" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().Cobr.Fat, c); } },
        { "Y07", Dentro::Nota, { "nDup", "dVenc", "vDup" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().Cobr.Dup.emplace_back(), c); } },
        { "YA", Dentro::Nota, { "vTroco" }, nullptr },
        { "YA01", Dentro::Nota, { "indPag", "tPag", "vPag" }, nullptr },
        { "YA04", Dentro::Nota, { "tpIntegra", "CNPJ", "tBand", "cAut" }, nullptr },
        { "Z", Dentro::Nota, { "infAdFisco", "infCpl" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().InfAdic, c); } },
        { "Z04", Dentro::Nota, { "xCampo", "xTexto" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().InfAdic.obsCont.emplace_back(), c); } },
        { "Z07", Dentro::Nota, { "xCampo", "xTexto" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().InfAdic.obsFisco.emplace_back(), c); } },
        { "Z10", Dentro::Nota, { "nProc", "indProc" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().InfAdic.procRef.emplace_back(), c); } },
        { "ZA", Dentro::Nota, { "UFSaidaPais", "xLocExporta", "xLocDespacho" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().exporta, c); } },
        { "ZB", Dentro::Nota, { "xNEmp", "xPed", "xCont" },
            [](Leitura &l, const CamposNFe &c) { preencher(l.doc().compra, c); } },
        { "ZC", Dentro::Nota,
            { "safra", "ref", "qTotMes", "qTotAnt", "qTotGer", "vFor", "vTotDed", "vLiqFor" }, nullptr },
        { "ZC04", Dentro::Nota, { "dia", "qtde" }, nullptr },
        { "ZC10", Dentro::Nota, { "xDed", "vDed" }, nullptr },
        { "ZD", Dentro::Nota, { "CNPJ", "xContato", "email", "fone", "CSRT", "idCSRT" }, nullptr },
        { "ZX01", Dentro::Nota, { "qrcode", "urlChave" }, nullptr },
    };
    return lista;
}

// Returns the table's own entry, or null for an unknown id. Callers use r->id from then on, so the
// spelling in the file no longer matters.
const Registro *registro(const QString &id)
{
    // Record ids are matched without regard to case ("C02a", "C02A").
    for (const Registro &r : registros())
        if (id.compare(QLatin1StringView(r.id), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

// `linha` is where the fault was noticed, which can be later than where it lies: a record missing
// from the first note is reported at the A of the second. Being noreturn, it lets callers go on
// without an else, as LerTxt does after a null lookup.
[[noreturn]] void recusar(int linha, const QString &motivo)
{
    throw EACBrNFeException(QStringLiteral("Arquivo TXT da NF-e inválido na linha %1: ").arg(linha) + motivo);
}

// The groups without which no note of the layout stands, checked when the
// next note begins and at the end of the file: a file cut between two
// records misses them.
void conferirNota(const Leitura &l, int linha)
{
    // Compared with `vistos`, hence in upper case. An H is required, so a note without items is
    // refused here and conferirItem need not look for that case.
    const char *obrigatorios[] = { "B", "C", "C05", "H", "W02", "X" };
    for (const char *id : obrigatorios)
        if (!l.vistos.contains(QLatin1StringView(id)))
            recusar(linha,
                QStringLiteral("a nota %1 não tem o registro ").arg(l.documentos.size())
                    + QLatin1StringView(id));
    // The issuer's document has two possible records, C02 for a CNPJ and C02a for a CPF; either
    // one is enough.
    if (!l.vistos.contains(QStringLiteral("C02")) && !l.vistos.contains(QStringLiteral("C02A")))
        recusar(
            linha, QStringLiteral("a nota %1 não tem o CNPJ nem o CPF do emitente").arg(l.documentos.size()));
}

void conferirItem(const Leitura &l, int linha)
{
    // With no item open there is nothing to check, which is the case at the first H of a note. M
    // counts although its field is not stored, because LerTxt notes ids whether or not a record
    // has a function.
    if (l.temItem
        && (!l.vistosItem.contains(QStringLiteral("I")) || !l.vistosItem.contains(QStringLiteral("M"))))
        recusar(linha,
            QStringLiteral("o item %1 da nota %2 não tem os registros I e M")
                .arg(l.documentos.last().Det.size())
                .arg(l.documentos.size()));
}

// Whether a text begins as the layout: its header, after a BOM and blanks.
bool comecaComoLeiaute(QByteArrayView inicio)
{
    // The mark is three bytes and has to go before the trim, which would stop at it.
    if (inicio.startsWith("\xEF\xBB\xBF"))
        inicio = inicio.sliced(3);
    inicio = inicio.trimmed();
    // "NOTAFISCAL|" is 11 characters long, so no more than that is copied and put in upper case.
    // The qMin covers a shorter text, for which first(11) would be out of range.
    return inicio.first(qMin<qsizetype>(11, inicio.size())).toByteArray().toUpper().startsWith("NOTAFISCAL|");
}

// Enough of a file to tell whether it begins as the layout.
constexpr qint64 kInicioArquivo = 4096;

QString decodificar(QByteArray bytes)
{
    // `bytes` is the function's own copy, so the caller's content keeps its mark. It is removed
    // for both decodings, as it would otherwise stand before NOTAFISCAL and spoil the comparison
    // of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The assignment to a QString is what runs the decoder; the call alone returns a lazy object
    // and hasError() would have nothing to report. In an ANSI "São" the byte E3 is followed by a
    // plain "o", which is not valid UTF-8, so the whole text is then decoded as Windows-1252.
    QString texto = utf8(bytes);
    // The emitter writes ANSI; a file that is not UTF-8 is read as Windows-1252.
    return utf8.hasError() ? rtl::decodeWin1252(bytes) : texto;
}

} // namespace

// Raises when the file cannot be opened, before m_conteudo is touched. It judges nothing else: a
// file of another kind is left for LerTxt to turn down.
void TNFeRTXT::CarregarArquivo(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EACBrNFeException(QStringLiteral("Não foi possível ler o arquivo: ") + arquivo);
    // Only a file that begins as the layout is read whole: any other (an
    // XML, a huge file, a device that never ends) is left to the next reader
    // after its first bytes.
    m_conteudo = f.read(kInicioArquivo);
    // The first read has moved the file position, so readAll returns just the remainder and the
    // two parts join without overlap. A file of 10000 bytes gives 4096 and then 5904.
    if (comecaComoLeiaute(m_conteudo))
        m_conteudo += f.readAll();
}

// Three outcomes: false when the content is another layout, so that a different reader can be
// tried; an exception when it is this layout but broken; true with m_documentos replaced. In the
// first two m_documentos keeps what it had.
bool TNFeRTXT::LerTxt()
{
    // Most files offered are XML: they are told apart before the whole text is decoded.
    if (!comecaComoLeiaute(m_conteudo))
        return false;

    const QStringList linhas = decodificar(m_conteudo).split(u'\n');
    Leitura l;
    // -1 means that the NOTAFISCAL line has not been read yet; after it the value is at least 1.
    int esperadas = -1;
    int numero = 0;
    for (const QString &bruta : linhas) {
        // Counted before blank lines are skipped, so the number in a message is the line's number
        // in the file.
        ++numero;
        // Removes the carriage return of a CRLF file, which would otherwise follow the last "|"
        // and make a whole record look cut.
        const QString linha = rtl::TrimRight(bruta);
        if (linha.isEmpty())
            continue;
        // A complete record yields an empty last part: "C02|123|" becomes "C02", "123" and "".
        QStringList partes = linha.split(u'|');
        if (esperadas < 0) {
            if (partes.first().compare(u"NOTAFISCAL", Qt::CaseInsensitive) != 0 || partes.size() < 2)
                return false; // not this layout: another reader may know it
            // "NOTAFISCAL|2|" splits into exactly three parts. A count that is no number, or is 0,
            // is refused rather than passed over, because the first word has already identified
            // the layout.
            if (partes.size() != 3 || !partes.last().isEmpty() || !rtl::TryStrToInt(partes[1], esperadas)
                || esperadas < 1)
                recusar(
                    numero, QStringLiteral("a primeira linha deve ser NOTAFISCAL|<quantidade de notas>|"));
            continue;
        }
        // "C02|123" leaves "123" as its last part and is refused, since there is no telling
        // whether the value was cut short.
        if (partes.size() < 2 || !partes.last().isEmpty())
            recusar(numero, QStringLiteral("o registro não termina com \"|\" (arquivo cortado?)"));
        // With the empty tail and the id taken off, partes[i] is the value of r->campos[i].
        partes.removeLast();
        const QString id = partes.takeFirst();
        const Registro *r = registro(id);
        if (!r)
            recusar(numero, QStringLiteral("registro desconhecido \"") + id.left(10) + u'"');
        // Fewer values than names are refused; extra ones are accepted and ignored, because the
        // loop that names them stops at the end of `campos`. A record without fields, such as
        // "W|", passes with none.
        if (partes.size() < qsizetype(r->campos.size()))
            recusar(numero,
                QStringLiteral("o registro %1 tem %2 campos, o leiaute pede %3 (arquivo cortado?)")
                    .arg(QLatin1StringView(r->id))
                    .arg(partes.size())
                    .arg(r->campos.size()));

        const bool novaNota = qstrcmp(r->id, "A") == 0;
        if (novaNota) {
            if (!l.documentos.isEmpty()) {
                // The previous note is closed before the new one is appended, as both checks
                // describe the last note in the list. The item goes first, so a note broken off
                // inside an item is reported for that item.
                conferirItem(l, numero);
                conferirNota(l, numero);
            }
            // partes[0] exists: A has two fields in the table and the count was checked above.
            if (partes[0] != u"4.00")
                recusar(numero, QStringLiteral("versão do leiaute não suportada: ") + partes[0].left(10));
            l.documentos.append(DocumentoNFe());
            l.temItem = l.temDeclaracao = l.temVolume = false;
            l.vistos.clear();
            l.vistosItem.clear();
        } else if (l.documentos.isEmpty()) {
            recusar(numero, QStringLiteral("registro %1 antes do registro A").arg(QLatin1StringView(r->id)));
        }
        // Guards the last() calls of the table's functions. An I25 with no I18 before it in the
        // item, for example, would look for a declaration that does not exist.
        const bool dentro = r->dentro == Dentro::Nota || (r->dentro == Dentro::Item && l.temItem)
            || (r->dentro == Dentro::Declaracao && l.temDeclaracao)
            || (r->dentro == Dentro::Volume && l.temVolume);
        if (!dentro)
            recusar(numero, QStringLiteral("registro %1 fora do seu grupo").arg(QLatin1StringView(r->id)));

        const QString registroId = QLatin1StringView(r->id).toString().toUpper();
        if (registroId == u"H") {
            // An H ends the item before it, so that item is checked while vistosItem still holds
            // its records; the clear below starts the list for the new one.
            conferirItem(l, numero);
            l.temItem = true;
            // The new item has no import declaration yet, so an I25 here must wait for an I18 of
            // its own.
            l.temDeclaracao = false;
            l.vistosItem.clear();
        }
        // Noted even when the record has no function, which is what lets the required-record
        // checks see M. For A and H it comes after the lists were cleared, so their own ids are
        // kept.
        l.vistos.append(registroId);
        if (r->dentro != Dentro::Nota)
            l.vistosItem.append(registroId);
        // Set after the place check and shortly before the declaration is added below, so it takes
        // effect for the next record. X26 does the same for its volume.
        if (registroId == u"I18")
            l.temDeclaracao = true;
        if (registroId == u"X26")
            l.temVolume = true;

        if (r->aplicar) {
            // The origin text goes with the fields and locates them in the file, as in "linha 12,
            // registro N02".
            CamposNFe campos(
                QStringLiteral("linha %1, registro %2").arg(numero).arg(QLatin1StringView(r->id)));
            // Pairs names and values by position: "N02|0|00|3|100.00|18.00|18.00|0.00|0.00|" gives
            // orig 0, CST 00, modBC 3, vBC 100.00 and so on.
            for (size_t i = 0; i < r->campos.size(); ++i)
                campos.definir(QLatin1StringView(r->campos[i]), partes[qsizetype(i)]);
            // If a value is refused in here, the exception ends the whole reading and the notes
            // gathered in `l` are dropped with it.
            r->aplicar(l, campos);
        }
    }
    if (esperadas < 0)
        return false;
    // Tested before the final checks, which would otherwise report a missing record in a note 0.
    if (l.documentos.isEmpty())
        recusar(numero, QStringLiteral("o arquivo não tem nenhuma nota"));
    // No further A follows the last note, so its item and the note itself are checked here, with
    // the last line's number in the message.
    conferirItem(l, numero);
    conferirNota(l, numero);
    // Catches a file cut exactly between two notes, where each note present is whole: 3 announced
    // and 2 read is refused.
    if (l.documentos.size() != esperadas)
        recusar(numero,
            QStringLiteral("a primeira linha anuncia %1 notas e o arquivo traz %2")
                .arg(esperadas)
                .arg(l.documentos.size()));
    // Assigned after all checks, so callers get the complete set of notes or none of it.
    m_documentos = l.documentos;
    return true;
}
