// Reading the whole document model from NF-e/NFC-e XML.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/nfe/LeitorXmlNFe.h"
#include "platform/nfe/SchemaValidator.h"
#include "platform/nfe/tests/NfeTestSupport.h"
#include "testing/nfce/NfceAutorizada.h"
#include "testing/nfce/NfceBuilder.h"

using namespace nfe;
using namespace nfetest;
using rtl::Currency;

namespace {

// Reads the file afresh on each call and hands out its own bytes, so a test may alter its copy.
// The TXT tests hold nfe-completa.txt to be the same note, so a change to this XML has to be made
// in both files.
QByteArray notaCompleta()
{
    return readFile(QStringLiteral(STORE_SOURCE_DIR "/testing/documentos-nfe/nfe-completa.xml"));
}

// Takes the raw count of ten-thousandths, so expected amounts are exact integers and no floating
// point comes in: 105000 is 10.50 and 3002500 is 300.25.
Currency dinheiro(qint64 decimosDeMilesimo)
{
    return Currency::fromRaw(decimosDeMilesimo);
}

// Fixes the offset at -10800 seconds instead of using local time, so the expected values are the
// same on a machine in any zone.
QDateTime as(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::OffsetFromUTC, -3 * 3600);
}

TEST(LeitorXmlNFe, TheFixtureIsAValidNote)
{
    // The fixture stands for what SEFAZ accepts, or its readings prove little.
    const SchemaValidator v(schemas());
    // An empty string is the validator's word for no complaint; on a failure the comparison prints
    // what it objected to.
    EXPECT_EQ(v.validar(notaCompleta(), SchemaValidator::arquivoNFe()), QString());
}

// Samples fields from each group, mostly where a reader could go wrong: absent values, nested
// lists, numbers with lost zeros. List sizes are asserted before indexing, so a short list ends
// the test instead of being read past its end.
TEST(LeitorXmlNFe, ReadsEveryGroupOfANote)
{
    const DocumentoNFe d = lerDocumentoNFe(notaCompleta());
    // The "NFe" prefix stays in the ID. The key behind it agrees with the fields below: after 55
    // and 001 come 000004321, the nNF, then one digit, then 87654321, the cNF.
    EXPECT_EQ(d.infNFe.ID, u"NFe35260311222333000181550010000043211876543210");
    EXPECT_EQ(d.procNFe, GrupoProtocolo()); // no protocol: every field its zero

    const GrupoIde &ide = d.Ide;
    EXPECT_EQ(ide.cNF, 87654321);
    EXPECT_EQ(ide.modelo, 55);
    EXPECT_EQ(ide.nNF, 4321);
    // QDateTime equality compares instants, so this alone would also pass for a value converted to
    // UTC; the next line is what holds the clock reading.
    EXPECT_EQ(ide.dEmi, as(2026, 3, 10, 14, 20, 5));
    EXPECT_EQ(ide.dEmi.time(), QTime(14, 20, 5)); // the document's wall clock, whatever the machine's zone
    EXPECT_EQ(ide.dSaiEnt, as(2026, 3, 11, 8, 30));
    // 1899-12-30 is day zero of Delphi's TDateTime, the date that a bare time carries there. The
    // field is therefore a valid QDateTime, and its date must not be used as a real one.
    EXPECT_EQ(ide.hSaiEnt.date(), QDate(1899, 12, 30)); // the time of day alone
    EXPECT_EQ(ide.hSaiEnt.time(), QTime(8, 30));
    EXPECT_EQ(ide.tpAmb, taHomologacao);
    EXPECT_EQ(ide.finNFe, TpcnFinalidadeNFe::Normal);
    // An absent date is an invalid QDateTime, to be tested with isValid and not compared with some
    // zero date.
    EXPECT_FALSE(ide.dhCont.isValid());
    // One list holds references of different kinds. An entry fills the subgroup of its own kind
    // and leaves the others blank, as entry 1 shows with a RefECF and an empty refNFe.
    ASSERT_EQ(ide.NFref.size(), 4);
    EXPECT_EQ(ide.NFref[0].refNFe, u"35260211222333000181550010000041001112233441");
    EXPECT_EQ(ide.NFref[1].RefECF.modelo, TpcnECFModRef::ECF2D);
    EXPECT_EQ(ide.NFref[1].RefECF.nCOO, u"004567");
    EXPECT_TRUE(ide.NFref[1].refNFe.isEmpty());
    EXPECT_EQ(ide.NFref[2].RefNF.cUF, 33);
    EXPECT_EQ(ide.NFref[2].RefNF.modelo, 1);
    EXPECT_EQ(ide.NFref[2].RefNF.nNF, 5120);

    EXPECT_EQ(d.Emit.CNPJCPF, u"11222333000181");
    EXPECT_EQ(d.Emit.CRT, TpcnCRT::RegimeNormal);
    // The postal code is kept as a number, so 01001000 loses its leading zero; whoever prints it
    // must pad it back to eight digits.
    EXPECT_EQ(d.Emit.EnderEmit.CEP, 1001000);
    EXPECT_EQ(d.Emit.EnderEmit.UF, u"SP");
    EXPECT_EQ(d.Avulsa.vDAR, dinheiro(105000));
    EXPECT_EQ(d.Avulsa.dPag.date(), QDate(2026, 3, 10));
    // A bare ampersand cannot stand in XML text, so this shows that the reader gives the value
    // unescaped.
    EXPECT_EQ(d.Dest.xNome, u"CLIENTE EXEMPLO & FILHOS LTDA");
    EXPECT_EQ(d.Dest.ISUF, u"123456789");
    EXPECT_TRUE(d.Dest.EnderDest.xCpl.isEmpty());

    // Each of the seven items brings something of its own: import, vehicle, medicine, weapon,
    // fuel, service, and a CSOSN in place of a CST.
    ASSERT_EQ(d.Det.size(), 7);
    const GrupoDet &importado = d.Det[0];
    EXPECT_EQ(importado.Prod.nItem, 1);
    // A unit price may have more than the four places a Currency holds, so it is a double; the
    // line total below is compared exactly.
    EXPECT_DOUBLE_EQ(importado.Prod.vUnCom, 150.123456789);
    EXPECT_EQ(importado.Prod.vProd, dinheiro(3002500));
    EXPECT_EQ(importado.Prod.IndTot, TpcnIndicadorTotal::Compoe);
    ASSERT_EQ(importado.Prod.DI.size(), 1);
    EXPECT_EQ(importado.Prod.DI[0].nDi, u"2601234567");
    ASSERT_EQ(importado.Prod.DI[0].adi.size(), 2);
    EXPECT_EQ(importado.Prod.DI[0].adi[1].nSeqAdi, 2);
    EXPECT_EQ(importado.Prod.DI[0].adi[1].vDescDI, Currency());
    EXPECT_EQ(importado.Imposto.ICMS.CST, TpcnCSTIcms::cst00);
    // CST and CSOSN exclude each other, and the one not in the XML must be Vazio and not the first
    // real code. Item 7 checks the opposite case.
    EXPECT_EQ(importado.Imposto.ICMS.CSOSN, TpcnCSOSNIcms::Vazio);
    EXPECT_EQ(importado.Imposto.ICMS.orig, TpcnOrigemMercadoria::EstrangeiraImportacaoDireta);
    EXPECT_EQ(importado.Imposto.IPI.CST, TpcnCSTIpi::ipi50); // one level down, in IPITrib
    EXPECT_EQ(importado.Imposto.IPI.cEnq, u"999");
    EXPECT_EQ(importado.Imposto.II.vBc, dinheiro(2800000));
    EXPECT_EQ(importado.Imposto.PIS.CST, TpcnCSTPis::pis01);
    // Rates share the scale of the amounts: 6500 is 0.65 percent, and 30000 on the next line is 3
    // percent.
    EXPECT_EQ(importado.Imposto.PISST.pPis, dinheiro(6500));
    EXPECT_EQ(importado.Imposto.COFINSST.pCOFINS, dinheiro(30000));
    EXPECT_EQ(importado.Imposto.ICMSUFDest.vICMSUFDest, dinheiro(246400));
    EXPECT_EQ(importado.infAdProd, u"GARANTIA DE 12 MESES");

    EXPECT_EQ(d.Det[1].Prod.veicProd.chassi, u"9BWZZZ377VT004251");
    EXPECT_EQ(d.Det[1].Prod.veicProd.tpOP, TpcnTipoOperacao::VendaConcessionaria);
    EXPECT_EQ(d.Det[1].Prod.veicProd.Cilin, u"999");
    EXPECT_EQ(d.Det[1].Imposto.ICMS.modBCST, TpcnDeterminacaoBaseIcmsST::MargemValorAgregado);
    ASSERT_EQ(d.Det[2].Prod.med.size(), 1);
    EXPECT_EQ(d.Det[2].Prod.med[0].vPMC, dinheiro(123700));
    EXPECT_TRUE(d.Det[2].Prod.med[0].nLote.isEmpty()); // 4.00 keeps the lot elsewhere
    ASSERT_EQ(d.Det[3].Prod.arma.size(), 1);
    EXPECT_EQ(d.Det[3].Prod.arma[0].tpArma, TpcnTipoArma::UsoRestrito);
    EXPECT_EQ(d.Det[3].Imposto.ICMS.vICMSSTRet, dinheiro(7200000));
    EXPECT_EQ(d.Det[4].Prod.comb.cProdANP, 820101034);
    EXPECT_EQ(d.Det[4].Prod.comb.UFcons, u"RJ");
    EXPECT_EQ(d.Det[4].Prod.comb.CIDE.vCIDE, dinheiro(500000));
    EXPECT_EQ(d.Det[5].Imposto.ISSQN.indISS, TpcnIndicadorISS::Exigivel);
    EXPECT_EQ(d.Det[5].Imposto.ICMS, GrupoICMS()); // a service item has no ICMS
    EXPECT_EQ(d.Det[6].Imposto.ICMS.CSOSN, TpcnCSOSNIcms::csosn101);
    EXPECT_EQ(d.Det[6].Imposto.ICMS.CST, TpcnCSTIcms::Vazio);

    EXPECT_EQ(d.Total.ICMSTot.vNF, dinheiro(826039800));
    EXPECT_EQ(d.Total.ICMSTot.vFCPUFDest, dinheiro(61600));
    EXPECT_EQ(d.Total.ISSQNtot.vServ, dinheiro(2500000));
    EXPECT_EQ(d.Total.retTrib.vRetPrev, dinheiro(275000));

    EXPECT_EQ(d.Transp.modFrete, TpcnModalidadeFrete::ContaEmitente);
    EXPECT_EQ(d.Transp.Transporta.CNPJCPF, u"55666777000133");
    EXPECT_EQ(d.Transp.retTransp.cMunFG, 3518800);
    EXPECT_EQ(d.Transp.veicTransp.placa, u"ABC1D23");
    ASSERT_EQ(d.Transp.Reboque.size(), 2);
    // The second trailer has no RNTC and must not inherit the one before it.
    EXPECT_TRUE(d.Transp.Reboque[1].RNTC.isEmpty());
    ASSERT_EQ(d.Transp.Vol.size(), 2);
    EXPECT_EQ(d.Transp.Vol[0].pesoL, dinheiro(1205000));
    // Seals belong to their own volume, two here and one in the next; a reader that searched the
    // whole group would find three.
    ASSERT_EQ(d.Transp.Vol[0].Lacres.size(), 2);
    EXPECT_EQ(d.Transp.Vol[0].Lacres[1].nLacre, u"LAC-0002");
    ASSERT_EQ(d.Transp.Vol[1].Lacres.size(), 1);

    EXPECT_EQ(d.Cobr.Fat.vLiq, dinheiro(826039800));
    ASSERT_EQ(d.Cobr.Dup.size(), 2);
    EXPECT_EQ(d.Cobr.Dup[1].dVenc.date(), QDate(2026, 5, 10));
    ASSERT_EQ(d.InfAdic.obsCont.size(), 2);
    EXPECT_EQ(d.InfAdic.obsCont[1].xCampo, u"ROTA"); // an attribute in the XML
    EXPECT_EQ(d.InfAdic.obsCont[1].xTexto, u"RJ-02");
    ASSERT_EQ(d.InfAdic.obsFisco.size(), 1);
    ASSERT_EQ(d.InfAdic.procRef.size(), 1);
    EXPECT_EQ(d.InfAdic.procRef[0].indProc, TpcnIndicadorProcesso::JusticaFederal);
    EXPECT_EQ(d.exporta.UFembarq, u"SP");
    EXPECT_EQ(d.exporta.xLocEmbarq, u"PORTO DE SANTOS");
    EXPECT_EQ(d.compra.xCont, u"CT-2026-01");
}

// The builder is kept after the note is made so that the expected key comes from it and not from a
// literal. The remaining values, such as the protocol number and the 10:20:30 receipt, come from
// the test support and have to follow it.
TEST(LeitorXmlNFe, AnAuthorisedNfceCarriesItsProtocol)
{
    auto componente = component();
    NfceBuilder b;
    b.emissao(as(2026, 12, 21, 10, 15)).itens(2);
    const DocumentoNFe d = lerDocumentoNFe(nfceAutorizada(*componente, b));
    EXPECT_EQ(d.procNFe.cStat, 100);
    EXPECT_EQ(d.procNFe.chNFe, b.chave());
    EXPECT_EQ(d.procNFe.nProt, u"135260000012345");
    EXPECT_EQ(d.procNFe.dhRecbto, as(2026, 12, 21, 10, 20, 30));
    EXPECT_EQ(d.procNFe.tpAmb, taHomologacao);
    // The digest depends on the note's content, so its presence is all that is checked.
    EXPECT_FALSE(d.procNFe.digVal.isEmpty());
    EXPECT_EQ(d.Ide.modelo, 65);
    EXPECT_EQ(d.Ide.tpEmis, teOffLine);
    EXPECT_EQ(d.Ide.dhCont, as(2026, 12, 21, 10, 5));
    EXPECT_EQ(d.Dest, GrupoDest()); // a consumer note without recipient
    ASSERT_EQ(d.Det.size(), 2);
    EXPECT_EQ(d.Det[0].Imposto.ICMS.CSOSN, TpcnCSOSNIcms::csosn102);
    EXPECT_EQ(d.Det[0].Imposto.PIS.CST, TpcnCSTPis::pis07);
    EXPECT_EQ(d.Transp.modFrete, TpcnModalidadeFrete::SemFrete);
}

TEST(LeitorXmlNFe, RefusesWhatIsNoNoteAndFieldsOfAnotherType)
{
    const QByteArray nota = notaCompleta();
    struct Caso
    {
        // A short label for the trace; the third field is a fragment the error must contain, not
        // the whole message.
        const char *nome;
        QByteArray xml;
        const char *erro;
    };
    // Each variant spoils one thing in its own copy. QByteArray::replace does nothing when the
    // pattern is absent, so if the fixture changes, the row fails for want of its error.
    QByteArray virgula = nota;
    virgula.replace("<vProd>300.25</vProd>", "<vProd>300,25</vProd>");
    QByteArray data = nota;
    data.replace("<dVenc>2026-04-10</dVenc>", "<dVenc>10/04/2026</dVenc>");
    QByteArray codigo = nota;
    codigo.replace("<CST>20</CST>", "<CST>21</CST>");
    QByteArray inteiro = nota;
    inteiro.replace("<cNF>87654321</cNF>", "<cNF>8765432A</cNF>");
    // The brackets hold the place of the field: the item number and group for something inside a
    // det, the group alone elsewhere. The event is well-formed XML but has another root, and the
    // message must name that root. The last row is the first line of the TXT layout.
    const Caso casos[] = {
        { "decimal comma", virgula, "campo vProd (det nItem=1/prod)" },
        { "date in the Brazilian form", data, "campo dVenc (dup)" },
        { "CST the layout lacks", codigo, "campo CST (det nItem=3/ICMS)" },
        { "letter in a number", inteiro, "campo cNF (ide)" },
        { "event", "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"/>",
            "procEventoNFe" },
        { "not XML", "NOTAFISCAL|1|", "XML inválido" },
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // The second reading runs only when the check fails, to print the error that was really
        // raised.
        EXPECT_TRUE(errorOf([&] { lerDocumentoNFe(c.xml); }).contains(QString::fromUtf8(c.erro)))
            << errorOf([&] { lerDocumentoNFe(c.xml); }).toStdString();
    }
}

TEST(LeitorXmlNFe, DecimalsBeyondFourPlacesRoundHalfAwayFromZero)
{
    QByteArray nota = notaCompleta();
    nota.replace("<vDAR>10.50</vDAR>", "<vDAR>10.12345</vDAR>");
    nota.replace("<vOrig>82608.98</vOrig>", "<vOrig>-0.00004</vOrig>");
    const DocumentoNFe d = lerDocumentoNFe(nota);
    // 10.12345 is 101234.5 ten-thousandths, and the half goes up to 101235. Rounding half to even
    // would give 101234, so this value tells the two rules apart.
    EXPECT_EQ(d.Avulsa.vDAR, dinheiro(101235));
    // -0.00004 is -0.4 of the smallest unit and becomes zero; rounding down would leave -1.
    EXPECT_EQ(d.Cobr.Fat.vOrig, Currency());
}

} // namespace
