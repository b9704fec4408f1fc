#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "platform/nfe/ConversaoNFe.h"
#include "platform/rtl/Currency.h"

// The whole of an NF-e/NFC-e (layout 4.00) as the programs inspect it, read
// from its XML (LeitorXmlNFe.h) or from the TXT layout (NFeRTXT.h) into the
// same fields. Field names are the component's; where the layout renamed a
// field since, the comment gives the layout's name. A field the document
// leaves out holds its type's zero: empty text, 0, the first value of its
// enumeration, and an invalid date, which stands for the component's day zero
// (30/12/1899). Money, quantities and rates are Currency (four decimals); the
// unit prices, which the layout gives with ten, are double. A date-time is
// the wall clock of the offset the document states; a date alone is held at
// midnight UTC. Two documents compare equal field by field.

namespace nfe {

struct GrupoInfNFe
{
    QString ID; // the Id of infNFe: "NFe" + access key

    bool operator==(const GrupoInfNFe &) const = default;
};

// The authorisation joined to the document (protNFe/infProt).
struct GrupoProtocolo
{
    TpcnTipoAmbiente tpAmb = taProducao;
    QString verAplic;
    QString chNFe;
    QDateTime dhRecbto;
    QString nProt;
    QString digVal;
    int cStat = 0;
    QString xMotivo;

    bool operator==(const GrupoProtocolo &) const = default;
};

struct GrupoRefNF
{
    int cUF = 0;
    QString AAMM;
    QString CNPJ;
    int modelo = 0; // mod
    int serie = 0;
    int nNF = 0;

    bool operator==(const GrupoRefNF &) const = default;
};

struct GrupoRefECF
{
    TpcnECFModRef modelo = TpcnECFModRef::Vazio; // mod
    QString nECF;
    QString nCOO;

    bool operator==(const GrupoRefECF &) const = default;
};

// One NFref: one of its kinds is filled (a producer's note or a CT-e leaves all empty).
struct GrupoNFref
{
    QString refNFe;
    GrupoRefNF RefNF;
    GrupoRefECF RefECF;

    bool operator==(const GrupoNFref &) const = default;
};

struct GrupoIde
{
    int cUF = 0;
    int cNF = 0;
    QString natOp;
    TpcnIndicadorPagamento indPag = TpcnIndicadorPagamento::Vista; // only layouts before 4.00 carry it here
    int modelo = 0; // mod
    int serie = 0;
    int nNF = 0;
    QDateTime dEmi; // dhEmi
    QDateTime dSaiEnt; // dhSaiEnt
    QDateTime hSaiEnt; // the time of dhSaiEnt on day zero
    TpcnTipoNFe tpNF = TpcnTipoNFe::Entrada;
    int cMunFG = 0;
    QList<GrupoNFref> NFref;
    TpcnTipoImpressao tpImp = TpcnTipoImpressao::SemDanfe;
    TpcnTipoEmissao tpEmis = teNormal;
    int cDV = 0;
    TpcnTipoAmbiente tpAmb = taProducao;
    TpcnFinalidadeNFe finNFe = TpcnFinalidadeNFe::Normal;
    TpcnProcessoEmissao procEmi = TpcnProcessoEmissao::AplicativoContribuinte;
    QString verProc;
    QDateTime dhCont;
    QString xJust;

    bool operator==(const GrupoIde &) const = default;
};

struct GrupoEndereco
{
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais;
    QString fone;

    bool operator==(const GrupoEndereco &) const = default;
};

struct GrupoEmit
{
    QString CNPJCPF; // CNPJ or CPF
    QString xNome;
    QString xFant;
    GrupoEndereco EnderEmit;
    QString IE;
    QString IEST;
    QString IM;
    QString CNAE;
    TpcnCRT CRT = TpcnCRT::SimplesNacional;

    bool operator==(const GrupoEmit &) const = default;
};

// The tax office that issued a separately issued note.
struct GrupoAvulsa
{
    QString CNPJ;
    QString xOrgao;
    QString matr;
    QString xAgente;
    QString fone;
    QString UF;
    QString nDAR;
    QDateTime dEmi;
    rtl::Currency vDAR;
    QString repEmi;
    QDateTime dPag;

    bool operator==(const GrupoAvulsa &) const = default;
};

struct GrupoDest
{
    QString CNPJCPF; // CNPJ or CPF
    QString xNome;
    GrupoEndereco EnderDest;
    QString IE;
    QString ISUF;
    QString email;

    bool operator==(const GrupoDest &) const = default;
};

struct GrupoAdi
{
    int nAdicao = 0;
    int nSeqAdi = 0; // nSeqAdic
    QString cFabricante;
    rtl::Currency vDescDI;

    bool operator==(const GrupoAdi &) const = default;
};

struct GrupoDI
{
    QString nDi; // nDI
    QDateTime dDi; // dDI
    QString xLocDesemb;
    QString UFDesemb;
    QDateTime dDesemb;
    QString cExportador;
    QList<GrupoAdi> adi;

    bool operator==(const GrupoDI &) const = default;
};

struct GrupoVeicProd
{
    TpcnTipoOperacao tpOP = TpcnTipoOperacao::Outros; // tpOp
    QString chassi;
    QString cCor;
    QString xCor;
    QString pot;
    QString Cilin; // cilin
    QString pesoL;
    QString pesoB;
    QString nSerie;
    QString tpComb;
    QString nMotor;
    QString CMT;
    QString dist;
    int anoMod = 0;
    int anoFab = 0;
    QString tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    QString VIN;
    TpcnCondicaoVeiculo condVeic = TpcnCondicaoVeiculo::Acabado;
    QString cMod;

    bool operator==(const GrupoVeicProd &) const = default;
};

// Layout 4.00 moved the lot and its dates to the item's traceability group:
// a 4.00 medicine holds only its maximum price.
struct GrupoMed
{
    QString nLote;
    rtl::Currency qLote;
    QDateTime dFab;
    QDateTime dVal;
    rtl::Currency vPMC;

    bool operator==(const GrupoMed &) const = default;
};

struct GrupoArma
{
    TpcnTipoArma tpArma = TpcnTipoArma::UsoPermitido;
    QString nSerie;
    QString nCano;
    QString descr;

    bool operator==(const GrupoArma &) const = default;
};

struct GrupoCIDE
{
    rtl::Currency qBCProd;
    rtl::Currency vAliqProd;
    rtl::Currency vCIDE;

    bool operator==(const GrupoCIDE &) const = default;
};

// The fuel's own ICMS groups belong to layouts before 3.10; they stay zero.
struct GrupoICMSComb
{
    rtl::Currency vBCICMS;
    rtl::Currency vICMS;
    rtl::Currency vBCICMSST;
    rtl::Currency vICMSST;

    bool operator==(const GrupoICMSComb &) const = default;
};

struct GrupoICMSInter
{
    rtl::Currency vBCICMSSTDest;
    rtl::Currency vICMSSTDest;

    bool operator==(const GrupoICMSInter &) const = default;
};

struct GrupoICMSCons
{
    rtl::Currency vBCICMSSTCons;
    rtl::Currency vICMSSTCons;
    QString UFcons;

    bool operator==(const GrupoICMSCons &) const = default;
};

struct GrupoComb
{
    int cProdANP = 0;
    QString CODIF;
    rtl::Currency qTemp;
    QString UFcons; // UFCons
    GrupoCIDE CIDE;
    GrupoICMSComb ICMS;
    GrupoICMSInter ICMSInter;
    GrupoICMSCons ICMSCons;

    bool operator==(const GrupoComb &) const = default;
};

struct GrupoProd
{
    int nItem = 0; // the nItem of det
    QString cProd;
    QString cEAN;
    QString xProd;
    QString NCM;
    QString EXTIPI;
    QString CFOP;
    QString uCom;
    rtl::Currency qCom;
    double vUnCom = 0;
    rtl::Currency vProd;
    QString cEANTrib;
    QString uTrib;
    rtl::Currency qTrib;
    double vUnTrib = 0;
    rtl::Currency vFrete;
    rtl::Currency vSeg;
    rtl::Currency vDesc;
    rtl::Currency vOutro;
    TpcnIndicadorTotal IndTot = TpcnIndicadorTotal::NaoCompoe; // indTot
    QList<GrupoDI> DI;
    QString xPed;
    QString nItemPed;
    GrupoVeicProd veicProd;
    QList<GrupoMed> med;
    QList<GrupoArma> arma;
    GrupoComb comb;

    bool operator==(const GrupoProd &) const = default;
};

// Whichever ICMS situation the item has (ICMS00 ... ICMSSN900), in one group.
struct GrupoICMS
{
    TpcnOrigemMercadoria orig = TpcnOrigemMercadoria::Nacional;
    TpcnCSTIcms CST = TpcnCSTIcms::Vazio;
    TpcnCSOSNIcms CSOSN = TpcnCSOSNIcms::Vazio;
    TpcnDeterminacaoBaseIcms modBC = TpcnDeterminacaoBaseIcms::Vazio;
    rtl::Currency pRedBC;
    rtl::Currency vBC;
    rtl::Currency pICMS;
    rtl::Currency vICMS;
    TpcnDeterminacaoBaseIcmsST modBCST = TpcnDeterminacaoBaseIcmsST::Vazio;
    rtl::Currency pMVAST;
    rtl::Currency pRedBCST;
    rtl::Currency vBCST;
    rtl::Currency pICMSST;
    rtl::Currency vICMSST;
    rtl::Currency vBCSTRet;
    rtl::Currency vICMSSTRet;
    rtl::Currency pCredSN;
    rtl::Currency vCredICMSSN;

    bool operator==(const GrupoICMS &) const = default;
};

struct GrupoICMSUFDest
{
    rtl::Currency vBCUFDest;
    rtl::Currency pFCPUFDest;
    rtl::Currency pICMSUFDest;
    rtl::Currency pICMSInter;
    rtl::Currency pICMSInterPart;
    rtl::Currency vFCPUFDest;
    rtl::Currency vICMSUFDest;
    rtl::Currency vICMSUFRemet;

    bool operator==(const GrupoICMSUFDest &) const = default;
};

struct GrupoIPI
{
    QString clEnq; // layouts before 4.00
    QString CNPJProd;
    QString cSelo;
    qint64 qSelo = 0;
    QString cEnq;
    TpcnCSTIpi CST = TpcnCSTIpi::Vazio;
    rtl::Currency vBC;
    rtl::Currency qUnid;
    rtl::Currency vUnid;
    rtl::Currency pIPI;
    rtl::Currency vIPI;

    bool operator==(const GrupoIPI &) const = default;
};

struct GrupoII
{
    rtl::Currency vBc; // vBC
    rtl::Currency vDespAdu;
    rtl::Currency vII;
    rtl::Currency vIOF;

    bool operator==(const GrupoII &) const = default;
};

struct GrupoISSQN
{
    rtl::Currency vBC;
    rtl::Currency vAliq;
    rtl::Currency vISSQN;
    int cMunFG = 0;
    QString cListServ;
    TpcnIndicadorISS indISS = TpcnIndicadorISS::Vazio;

    bool operator==(const GrupoISSQN &) const = default;
};

struct GrupoPIS
{
    TpcnCSTPis CST = TpcnCSTPis::Vazio;
    rtl::Currency vBC;
    rtl::Currency pPIS;
    rtl::Currency qBCProd;
    rtl::Currency vAliqProd;
    rtl::Currency vPIS;

    bool operator==(const GrupoPIS &) const = default;
};

struct GrupoPISST
{
    rtl::Currency vBc; // vBC
    rtl::Currency pPis; // pPIS
    rtl::Currency qBCProd;
    rtl::Currency vAliqProd;
    rtl::Currency vPIS;

    bool operator==(const GrupoPISST &) const = default;
};

struct GrupoCOFINS
{
    TpcnCSTCofins CST = TpcnCSTCofins::Vazio;
    rtl::Currency vBC;
    rtl::Currency pCOFINS;
    rtl::Currency qBCProd;
    rtl::Currency vAliqProd;
    rtl::Currency vCOFINS;

    bool operator==(const GrupoCOFINS &) const = default;
};

struct GrupoCOFINSST
{
    rtl::Currency vBC;
    rtl::Currency pCOFINS;
    rtl::Currency qBCProd;
    rtl::Currency vAliqProd;
    rtl::Currency vCOFINS;

    bool operator==(const GrupoCOFINSST &) const = default;
};

struct GrupoImposto
{
    GrupoICMS ICMS;
    GrupoICMSUFDest ICMSUFDest;
    GrupoIPI IPI;
    GrupoII II;
    GrupoISSQN ISSQN;
    GrupoPIS PIS;
    GrupoPISST PISST;
    GrupoCOFINS COFINS;
    GrupoCOFINSST COFINSST;

    bool operator==(const GrupoImposto &) const = default;
};

struct GrupoDet
{
    GrupoProd Prod;
    GrupoImposto Imposto;
    QString infAdProd;

    bool operator==(const GrupoDet &) const = default;
};

struct GrupoICMSTot
{
    rtl::Currency vBC;
    rtl::Currency vICMS;
    rtl::Currency vBCST;
    rtl::Currency vST;
    rtl::Currency vProd;
    rtl::Currency vFrete;
    rtl::Currency vSeg;
    rtl::Currency vDesc;
    rtl::Currency vII;
    rtl::Currency vIPI;
    rtl::Currency vPIS;
    rtl::Currency vCOFINS;
    rtl::Currency vOutro;
    rtl::Currency vNF;
    rtl::Currency vFCPUFDest;
    rtl::Currency vICMSUFDest;
    rtl::Currency vICMSUFRemet;

    bool operator==(const GrupoICMSTot &) const = default;
};

struct GrupoISSQNtot
{
    rtl::Currency vServ;
    rtl::Currency vBC;
    rtl::Currency vISS;
    rtl::Currency vPIS;
    rtl::Currency vCOFINS;

    bool operator==(const GrupoISSQNtot &) const = default;
};

struct GrupoRetTrib
{
    rtl::Currency vRetPIS;
    rtl::Currency vRetCOFINS;
    rtl::Currency vRetCSLL;
    rtl::Currency vBCIRRF;
    rtl::Currency vIRRF;
    rtl::Currency vBCRetPrev;
    rtl::Currency vRetPrev;

    bool operator==(const GrupoRetTrib &) const = default;
};

struct GrupoTotal
{
    GrupoICMSTot ICMSTot;
    GrupoISSQNtot ISSQNtot;
    GrupoRetTrib retTrib;

    bool operator==(const GrupoTotal &) const = default;
};

struct GrupoTransporta
{
    QString CNPJCPF; // CNPJ or CPF
    QString xNome;
    QString IE;
    QString xEnder;
    QString xMun;
    QString UF;

    bool operator==(const GrupoTransporta &) const = default;
};

struct GrupoRetTransp
{
    rtl::Currency vServ;
    rtl::Currency vBCRet;
    rtl::Currency pICMSRet;
    rtl::Currency vICMSRet;
    QString CFOP;
    int cMunFG = 0;

    bool operator==(const GrupoRetTransp &) const = default;
};

// The vehicle of veicTransp and each trailer.
struct GrupoVeiculo
{
    QString placa;
    QString UF;
    QString RNTC;

    bool operator==(const GrupoVeiculo &) const = default;
};

struct GrupoLacre
{
    QString nLacre;

    bool operator==(const GrupoLacre &) const = default;
};

struct GrupoVol
{
    qint64 qVol = 0;
    QString esp;
    QString marca;
    QString nVol;
    rtl::Currency pesoL;
    rtl::Currency pesoB;
    QList<GrupoLacre> Lacres;

    bool operator==(const GrupoVol &) const = default;
};

struct GrupoTransp
{
    TpcnModalidadeFrete modFrete = TpcnModalidadeFrete::ContaEmitente;
    GrupoTransporta Transporta;
    GrupoRetTransp retTransp;
    GrupoVeiculo veicTransp;
    QList<GrupoVeiculo> Reboque;
    QList<GrupoVol> Vol;

    bool operator==(const GrupoTransp &) const = default;
};

struct GrupoFat
{
    QString nFat;
    rtl::Currency vOrig;
    rtl::Currency vDesc;
    rtl::Currency vLiq;

    bool operator==(const GrupoFat &) const = default;
};

struct GrupoDup
{
    QString nDup;
    QDateTime dVenc;
    rtl::Currency vDup;

    bool operator==(const GrupoDup &) const = default;
};

struct GrupoCobr
{
    GrupoFat Fat;
    QList<GrupoDup> Dup;

    bool operator==(const GrupoCobr &) const = default;
};

// An observation of obsCont or obsFisco.
struct GrupoObs
{
    QString xCampo;
    QString xTexto;

    bool operator==(const GrupoObs &) const = default;
};

struct GrupoProcRef
{
    QString nProc;
    TpcnIndicadorProcesso indProc = TpcnIndicadorProcesso::SEFAZ;

    bool operator==(const GrupoProcRef &) const = default;
};

struct GrupoInfAdic
{
    QString infAdFisco;
    QString infCpl;
    QList<GrupoObs> obsCont;
    QList<GrupoObs> obsFisco;
    QList<GrupoProcRef> procRef;

    bool operator==(const GrupoInfAdic &) const = default;
};

struct GrupoExporta
{
    QString UFembarq; // UFSaidaPais
    QString xLocEmbarq; // xLocExporta

    bool operator==(const GrupoExporta &) const = default;
};

struct GrupoCompra
{
    QString xNEmp;
    QString xPed;
    QString xCont;

    bool operator==(const GrupoCompra &) const = default;
};

struct DocumentoNFe
{
    GrupoInfNFe infNFe;
    GrupoProtocolo procNFe;
    GrupoIde Ide;
    GrupoEmit Emit;
    GrupoAvulsa Avulsa;
    GrupoDest Dest;
    QList<GrupoDet> Det;
    GrupoTotal Total;
    GrupoTransp Transp;
    GrupoCobr Cobr;
    GrupoInfAdic InfAdic;
    GrupoExporta exporta;
    GrupoCompra compra;

    bool operator==(const DocumentoNFe &) const = default;
};

} // namespace nfe
