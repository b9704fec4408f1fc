/*
 * Compares one terminal's day across four sources, showing a sales value and a coupon count for
 * each. The constructor builds the fields and ends with FormCreate, which puts the form in its
 * starting state. The access button then checks the entry and the day's folder, and takes all
 * eight figures from a single MovimentoPDVs::ConfereFontes call, so no field is written before
 * every check has passed.
 */
#include "pervista/ResumoPDV.h"

#include "foundation/ColorButton.h"
#include "foundation/ObjetoIni.h"
#include "pervista/ConsultaDia.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Edit.h"
#include "posfiles/MovimentoPDVs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// The blank that ends both patterns is shown too, after the last digit.
const QString kValor = u"###,###,###,##0.00 "_s;
const QString kContagem = u"##,###,###,###0 "_s;
const QString kAguarde = u"Aguarde, por Favor... Lendo Cupons ..."_s;

TFormConsulta::Opcoes opcoes()
{
    TFormConsulta::Opcoes o;
    o.caption = u" Resumo Operações por PDV"_s;
    o.temGrade = false;
    o.fundo = u":/pervista/imagens/fundoconsulta.png"_s;
    o.larguraGrade = 560;
    o.alturaGrade = 330;
    return o;
}

} // namespace

TResumo_PDV::TResumo_PDV(QWidget *AOwner)
    : TFormConsulta(AOwner, opcoes())
{
    bindKeyDown(edtData, &TFormBase::keydown);

    // The four sources as rows, their sales value and number of coupons as columns.
    constexpr int kTitulo = 16;
    constexpr int kValores = 120;
    constexpr int kContagens = 330;
    constexpr int kTopo = 96;
    constexpr int kPasso = 36;
    Rotulo(u"Venda Líquida"_s, kValores, kTopo - 22);
    Rotulo(u"Quantidade Cupons"_s, kContagens, kTopo - 22);
    const auto campo = [this](const QString &nome, int x, int y) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(nome);
        edit->setEnabled(false);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setGeometry(x, y, 190, 26);
        return edit;
    };
    // Five parallel arrays share one index per source, so a new source needs an entry in each of
    // them and a higher loop bound. The pointers to pointers let the loop fill the members
    // themselves.
    const QString titulos[] = { u"Log"_s, u"Cupons"_s, u"Flash"_s, u"NFCe"_s };
    QLineEdit **valores[] = { &edtVendasLog, &edtVendasCupons, &edtVendasFlash, &edtVlLiqNFCe };
    QLineEdit **contagens[] = { &edtQtCupLog, &edtQtCupCupons, &edtQtCupFlash, &edtQtCupNFCe };
    const QString nomesValores[]
        = { u"edtVendasLog"_s, u"edtVendasCupons"_s, u"edtVendasFlash"_s, u"edtVlLiqNFCe"_s };
    const QString nomesContagens[]
        = { u"edtQtCupLog"_s, u"edtQtCupCupons"_s, u"edtQtCupFlash"_s, u"edtQtCupNFCe"_s };
    for (int i = 0; i < 4; ++i) {
        const int y = kTopo + i * kPasso;
        Rotulo(titulos[i], kTitulo, y + 4);
        *valores[i] = campo(nomesValores[i], kValores, y);
        *contagens[i] = campo(nomesContagens[i], kContagens, y);
    }

    // The first free line under the four rows: 96 + 4 * 36 + 8 = 248.
    const int abaixo = kTopo + 4 * kPasso + 8;
    lblAguarde = Rotulo(kAguarde, kTitulo, abaixo);
    lblAguarde->setObjectName(u"lblAguarde"_s);
    lblAguarde2 = Rotulo(kAguarde, kContagens, abaixo);
    lblAguarde2->setObjectName(u"lblAguarde2"_s);
    const auto memo = [this](const QString &nome, int x, int y) {
        auto *m = new QPlainTextEdit(this);
        m->setObjectName(nome);
        m->setEnabled(false);
        m->setReadOnly(true);
        m->setGeometry(x, y, 250, 110);
        return m;
    };
    mImp = memo(u"mImp"_s, kTitulo, abaixo + 26);
    mImp2 = memo(u"mImp2"_s, kContagens - 20, abaixo + 26);
    // Comes last because FormCreate uses the labels created above.
    FormCreate(this);
}

void TResumo_PDV::FormCreate(QObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // Changing a window flag hides a window already on screen, so this belongs before the first
    // show.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    lblAguarde->setVisible(false);
    lblAguarde2->setVisible(false);
    edtPDV->clear();
    edtData->clear();
}

void TResumo_PDV::Color_AcessoClick()
{
    mImp2->clear();
    lblAguarde->setVisible(true);
    lblAguarde2->setVisible(true);
    // Hides both labels on every way out, the early returns and an exception included.
    const auto escondeAguarde = qScopeGuard([this] {
        lblAguarde->setVisible(false);
        lblAguarde2->setVisible(false);
    });

    if (!ConfereEntrada())
        return;
    const QString dia = Dia();
    // The day is published before its folder is checked, so it stays set even when that check
    // fails. The pointer is null once the menu has closed, hence the test.
    if (ClObjetoIni)
        ClObjetoIni->DataProcessamento = dia;
    if (!ConferePastaDia(dia))
        return;
    lblAguarde->setText(u"Aguarde, por Favor...Lendo Cupons"_s);
    lblAguarde2->setText(u"Aguarde, por Favor...Lendo Cupons"_s);

    const MovimentoPDVs::Fontes f = MovimentoPDVs::ConfereFontes(dia, PDV());
    const auto contagem = [](int n) { return rtl::FormatFloat(kContagem, qint64(n)); };
    const auto valor = [](rtl::Currency v) { return rtl::FormatFloat(kValor, v); };
    // A refused entry returns before this point and leaves the figures of the previous query in
    // place.
    edtQtCupCupons->setText(contagem(f.cuponsCupons));
    edtQtCupFlash->setText(contagem(f.cuponsFlash));
    edtQtCupLog->setText(contagem(f.cuponsLog));
    edtVendasCupons->setText(valor(f.vendasCupons));
    edtVendasFlash->setText(valor(f.vendasFlash));
    edtVendasLog->setText(valor(f.vendasLog));
    edtQtCupNFCe->setText(contagem(f.cuponsNFCe));
    edtVlLiqNFCe->setText(valor(f.liquidoNFCe));
    ColorButton1->setFocus();
}
