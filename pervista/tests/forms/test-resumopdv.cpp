// The terminal summary form: one terminal's four sources side by side in its
// edits, and the window as it opens.
#include "pervista/ResumoPDV.h"

#include "foundation/ObjetoIni.h"
#include "pervista/tests/forms/FormTeste.h"
#include "testing/diapdv/DiaPdv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

using ResumoPDV = ConsultaTeste<TResumo_PDV>;

// Value and number of sales for each source: event log, coupon file, flash, NFC-e. textos() reads
// the edits in this order, so the expected lists below are four such pairs.
const char *const kEdits[] = { "edtVendasLog", "edtQtCupLog", "edtVendasCupons", "edtQtCupCupons",
    "edtVendasFlash", "edtQtCupFlash", "edtVlLiqNFCe", "edtQtCupNFCe" };

QStringList textos(QWidget &form)
{
    QStringList lidos;
    for (const char *nome : kEdits)
        lidos << form.findChild<QLineEdit *>(QLatin1String(nome))->text();
    return lidos;
}

TEST_F(ResumoPDV, TheWindowAsItOpens)
{
    EXPECT_EQ(form().windowTitle(), u" Resumo Operações por PDV"_s);
    EXPECT_TRUE(form().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(get("edtData")->text(), QString());
    EXPECT_EQ(get("edtPDV")->text(), QString());
    // This form has no grid, so the grid helpers of the shared fixture cannot be used with it.
    EXPECT_EQ(grade(), nullptr);
    for (const char *nome : { "lblAguarde", "lblAguarde2" }) {
        EXPECT_FALSE(get<QLabel>(nome)->isVisible()) << nome;
        // The text set when the form opens differs in its blanks from the one a query leaves,
        // which is checked in the next test.
        EXPECT_EQ(get<QLabel>(nome)->text(), u"Aguarde, por Favor... Lendo Cupons ..."_s);
    }
    for (const char *nome : kEdits) {
        auto *edit = get<QLineEdit>(nome);
        ASSERT_NE(edit, nullptr) << nome;
        EXPECT_FALSE(edit->isEnabled()) << nome;
        EXPECT_TRUE(edit->alignment() & Qt::AlignRight) << nome;
    }
    for (const char *nome : { "mImp", "mImp2" }) {
        EXPECT_FALSE(get<QPlainTextEdit>(nome)->isEnabled()) << nome;
        EXPECT_TRUE(get<QPlainTextEdit>(nome)->isReadOnly()) << nome;
    }
}

TEST_F(ResumoPDV, EachSourceOfTheTerminalsDay)
{
    const QString pasta = dia(u"240812"_s);
    // The event log: three closed sales, one of them without a status; the
    // coupon file: two active coupons; the flash: three sales; the NFC-e files:
    // three documents, one of them cancelled.
    ASSERT_TRUE(diapdv::grava(pasta + u"Log-240812-004.Log"_s,
        { diapdv::eventoLog({ .valor = "1000,00" }), diapdv::eventoLog({ .valor = "234,56", .status = "CT" }),
            diapdv::eventoLog({ .valor = "5,00", .status = "" }) }));
    ASSERT_TRUE(diapdv::grava(pasta + u"Cupons_240812_004.Log"_s,
        { diapdv::cabecalhoCupom({ .total = "1000,00" }), diapdv::cabecalhoCupom({ .total = "234,56" }) }));
    QList<QByteArray> flash;
    // All three records get the same second argument and still count as three sales.
    for (const char *v : { "1000,00", "234,56", "5,00" })
        flash << diapdv::registroFlash(diapdv::vendaFlash(v, "000000009"));
    ASSERT_TRUE(diapdv::grava(pasta + u"Flash-240812-004.Log"_s, flash));
    // Documents 1 and 2 count alike although one ends in OK and the other in CT. Number 3 has a
    // second file for its cancellation whose content is one empty element, so only the file name
    // can link it to the document.
    grava(pasta + diapdv::nomeXml(1, u"004"_s, u"OK"_s), diapdv::notaXml("1000.00"));
    grava(pasta + diapdv::nomeXml(2, u"004"_s, u"CT"_s), diapdv::notaXml("234.56"));
    grava(pasta + diapdv::nomeXml(3, u"004"_s, u"OK"_s), diapdv::notaXml("5.00"));
    grava(pasta + diapdv::nomeXml(3, u"004"_s, u"OK-CAN-OK"_s), "<procEventoNFe/>");
    // Gives the query something to clear; an empty box would pass the check below even if nothing
    // touched it.
    get<QPlainTextEdit>("mImp2")->setPlainText(u"de antes"_s);

    consulta(u"120824"_s, u"4"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.texts().join(u" | ").toStdString();
    // The log adds up 1000,00 + 234,56 + 5,00 but counts two sales, as the one without a status
    // enters the value only. For the NFC-e it is similar: the cancelled 5,00 is left out of the
    // value, while the document is still one of the three counted. Each text ends in a blank.
    EXPECT_EQ(textos(form()),
        (QStringList { u"1.239,56 "_s, u"2 "_s, u"1.234,56 "_s, u"2 "_s, u"1.239,56 "_s, u"3 "_s,
            u"1.234,56 "_s, u"3 "_s }));
    EXPECT_EQ(get<QPlainTextEdit>("mImp2")->toPlainText(), QString());
    // The query leaves the day in the shared configuration object, in the form of the folder name
    // and not as it was typed.
    EXPECT_EQ(ClObjetoIni->DataProcessamento, u"240812"_s);
    for (const char *nome : { "lblAguarde", "lblAguarde2" }) {
        EXPECT_FALSE(get<QLabel>(nome)->isVisible()) << nome;
        EXPECT_EQ(get<QLabel>(nome)->text(), u"Aguarde, por Favor...Lendo Cupons"_s);
    }
    EXPECT_EQ(focado(), get<QWidget>("ColorButton1"));

    // A terminal that wrote nothing that day.
    consulta(u"120824"_s, u"005"_s);
    // The figures of terminal 004 are still in the edits when this query starts, so the zeros show
    // that each edit is written again even when its source has no file.
    EXPECT_EQ(textos(form()),
        (QStringList { u"0,00 "_s, u"0 "_s, u"0,00 "_s, u"0 "_s, u"0,00 "_s, u"0 "_s, u"0,00 "_s, u"0 "_s }));
}

TEST_F(ResumoPDV, ADayWithoutFolderIsToldAndTheWaitLabelsGo)
{
    // No day folder is made in this test. The query stops before it reads any source, so the edits
    // stay empty and do not become "0,00 ", and the wait labels have to be hidden on this early
    // way out too.
    consulta(u"120824"_s, u"001"_s);
    esperaMensagem(u"Não Encontrei Movimento na Data"_s, u"Movimentação da Data"_s);
    EXPECT_EQ(focado(), get("edtData"));
    EXPECT_FALSE(get<QLabel>("lblAguarde")->isVisible());
    EXPECT_FALSE(get<QLabel>("lblAguarde2")->isVisible());
    EXPECT_EQ(get<QLineEdit>("edtVendasLog")->text(), QString());
}

} // namespace
