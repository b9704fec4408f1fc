/*
 * Looks up a person by name in the operator table, draws the password as bars and prints them.
 * FormShow fills the list, Color_AcessoClick reads the chosen record and loads AcbrBarCode1 and
 * the hidden fields, and ColorButton1Click prints from that loaded state without reading the table
 * again. Showing therefore has to come before printing, and the two buttons enforce it by enabling
 * one another in turn.
 */
#include "pervista/CodigoBarras.h"

#include "foundation/ColorButton.h"
#include "pervista/ControlesEditores.h"
#include "pervista/PastaGravacao.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Printer.h"
#include "posfiles/ArquivosMestre.h"
#include "posfiles/Operadores.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// The badge is printed four times the size of the bars on screen.
constexpr int kAmpliacao = 4;

TColorButton *botao(
    const QString &nome, const QString &texto, const QRect &onde, const QColor &fundo, QWidget *pai)
{
    TColorButton *b = Pervista::Botao(nome, texto, onde, pai);
    QFont fonte(u"Arial"_s);
    fonte.setPixelSize(12);
    fonte.setBold(true);
    b->setFont(fonte);
    b->SetBackColor(fundo);
    b->SetForeColor(QColor(32, 51, 49));
    b->SetHoverColor(QColor(252, 251, 194));
    return b;
}

vcl::Edit *invisivel(const QString &nome, const QRect &onde, QWidget *pai)
{
    vcl::Edit *campo = Pervista::Campo(nome, 0, onde, pai);
    campo->setVisible(false);
    return campo;
}

} // namespace

TCodigo_Barras::TCodigo_Barras(QWidget *AOwner)
    : TFormBase(AOwner)
{
    setWindowTitle(u" Gerar Código Operadores / Supervisores / Técnicos"_s);
    resize(418, 313);

    // Created first and as large as the form, so the widgets made after it stack above the
    // picture.
    img1 = new QLabel(this);
    img1->setObjectName(u"img1"_s);
    img1->setGeometry(0, 0, 418, 313);
    img1->setAlignment(Qt::AlignCenter);
    img1->setPixmap(QPixmap(u":/pervista/imagens/fundo.png"_s)
                        .scaled(418, 313, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    lbl3 = new QLabel(u"Selecione o Operador / Supervisor / Técnico"_s, this);
    lbl3->setObjectName(u"lbl3"_s);
    QFont fonteTitulo(u"Arial"_s);
    fonteTitulo.setPixelSize(15);
    fonteTitulo.setBold(true);
    lbl3->setFont(fonteTitulo);
    QPalette paletaTitulo = lbl3->palette();
    paletaTitulo.setColor(QPalette::WindowText, QColor(70, 4, 123));
    lbl3->setPalette(paletaTitulo);
    lbl3->move(43, 15);
    lbl3->adjustSize();

    cbSelecao = new QComboBox(this);
    cbSelecao->setObjectName(u"cbSelecao"_s);
    cbSelecao->setEditable(false);
    cbSelecao->setGeometry(6, 34, 405, 26);
    QFont fonteLista(u"Arial"_s);
    fonteLista.setPixelSize(16);
    cbSelecao->setFont(fonteLista);
    QPalette paletaLista = cbSelecao->palette();
    for (QPalette::ColorRole papel : { QPalette::Base, QPalette::Button, QPalette::Window })
        paletaLista.setColor(papel, QColor(174, 222, 240));
    for (QPalette::ColorRole papel : { QPalette::Text, QPalette::ButtonText, QPalette::WindowText })
        paletaLista.setColor(papel, QColor(0, 106, 157));
    cbSelecao->setPalette(paletaLista);

    // The same measures size the picture on screen and, enlarged, the printed one. At 196 by 58
    // the bars fit the 196 by 64 label below with 3 pixels free above and below.
    AcbrBarCode1.Modul = 2;
    AcbrBarCode1.Width = 196;
    AcbrBarCode1.Height = 58;

    imgCodigoBarras = new QLabel(this);
    imgCodigoBarras->setObjectName(u"imgCodigoBarras"_s);
    imgCodigoBarras->setGeometry(113, 64, 196, 64);
    imgCodigoBarras->setAlignment(Qt::AlignCenter);

    Color_Acesso
        = botao(u"Color_Acesso"_s, u"Visualizar"_s, { 113, 279, 93, 24 }, QColor(100, 244, 175), this);
    ColorButton1 = botao(u"ColorButton1"_s, u"Imprimir"_s, { 207, 279, 93, 24 }, QColor(164, 225, 255), this);
    ColorButton1->setEnabled(false);
    ColorButton2 = botao(u"ColorButton2"_s, u"Fechar"_s, { 300, 280, 93, 23 }, QColor(247, 197, 166), this);

    edtEan = invisivel(u"edtEan"_s, { 8, 173, 121, 21 }, this);
    edtNome = invisivel(u"edtNome"_s, { 8, 200, 121, 21 }, this);

    connect(Color_Acesso, &QPushButton::clicked, this, &TCodigo_Barras::Color_AcessoClick);
    connect(ColorButton1, &QPushButton::clicked, this, &TCodigo_Barras::ColorButton1Click);
    connect(ColorButton2, &QPushButton::clicked, this, &TCodigo_Barras::ColorButton2Click);
}

QString TCodigo_Barras::arquivo() const
{
    return Pervista::PastaGravacao() + u"OpeSup.Cnf"_s;
}

void TCodigo_Barras::showEvent(QShowEvent *event)
{
    TFormBase::showEvent(event);
    // Qt sends a show event at each showing, so the flag keeps the list from being refilled, and
    // the selection lost, when the form reappears.
    if (!m_mostrado) {
        m_mostrado = true;
        FormShow();
    }
}

void TCodigo_Barras::FormShow()
{
    cbSelecao->clear();
    if (!Pervista::ChecaPastaGravacao())
        return;
    // A table that is missing or breaks off lists what was read, without a message.
    QList<Operadores::Operador> operadores;
    Operadores::LeOperadores(arquivo(), operadores);
    // The item carries the name alone, without a record number, so the lookup has to search the
    // table by name.
    for (const Operadores::Operador &o : std::as_const(operadores))
        if (o.ativo())
            cbSelecao->addItem(o.nome());
    if (cbSelecao->count() > 0)
        cbSelecao->setCurrentIndex(0);
}

// Draws from the component's present text on each call, so screen and printer get the same bars as
// long as the text is unchanged.
QImage TCodigo_Barras::desenhaBarras() const
{
    QImage barras(AcbrBarCode1.Width, AcbrBarCode1.Height, QImage::Format_RGB32);
    QPainter pintor(&barras);
    AcbrBarCode1.DrawBarcode(pintor);
    return barras;
}

void TCodigo_Barras::Color_AcessoClick()
{
    // With nobody listed there is nobody to look up.
    if (cbSelecao->currentIndex() < 0)
        return;
    const QString nome = cbSelecao->currentText();
    if (!Pervista::ChecaPastaGravacao())
        return;
    // The name is compared only: the first record of that name is shown,
    // active or not.
    const int numero = TFuncGerais::BuscaSequeSubI(Operadores::ChaveNome(nome), arquivo(), 30, 30);
    // A name that is not found and a record that cannot be read both end up as an error text and
    // share one message.
    const QString linha = numero == 0 ? u"ERR"_s : TFuncGerais::LeRegistro(arquivo(), numero);
    if (Pervista::EhErro(linha)) {
        Mensagem(u"CUIDADO: Operador/Sup/Técnico Não Encontrado"_s, u"Exclusão de Registro"_s);
        return;
    }
    const Operadores::Operador pessoa = Operadores::Operador::De(linha);
    // The text stays in the component after the picture is made; printing draws from it again.
    AcbrBarCode1.SetBarCodeText(pessoa.senha());
    edtEan->setText(pessoa.codigo());
    edtNome->setText(pessoa.nome());
    imgCodigoBarras->setPixmap(QPixmap::fromImage(desenhaBarras()));
    // Visualizar stays shut until Imprimir is pressed, so another person cannot be loaded between
    // showing and printing.
    ColorButton1->setEnabled(true);
    Color_Acesso->setEnabled(false);
}

void TCodigo_Barras::ColorButton1Click()
{
    // The buttons change back before the printer is touched, so a print that raises still leaves
    // the form ready for another lookup.
    ColorButton1->setEnabled(false);
    Color_Acesso->setEnabled(true);

    // No dialog: the badge goes to the default printer. A printer that cannot
    // print raises to the program's error display.
    QPrinter &impressora = vcl::Printer();
    QPainter pagina;
    if (!pagina.begin(&impressora))
        throw std::runtime_error(vcl::kSemImpressora);
    const QImage barras = desenhaBarras();
    // Enlarges 196 by 58 to 784 by 232 device units, which from the corner at 10, 10 reach to 794
    // and 242. The whole factor keeps the proportions of the bars exact.
    pagina.drawImage(QRect(10, 10, kAmpliacao * barras.width(), kAmpliacao * barras.height()), barras);
    QFont fonte = pagina.font();
    fonte.setPointSize(7);
    fonte.setItalic(true);
    pagina.setFont(fonte);
    pagina.drawText(QRect(108, 240, pagina.device()->width(), pagina.device()->height()),
        Qt::AlignLeft | Qt::AlignTop, edtNome->text());
    fonte.setItalic(false);
    pagina.setFont(fonte);
    // end() closes the job; after an abort it is not called here, and the painter's destructor
    // finishes the painting.
    if (impressora.printerState() != QPrinter::Aborted)
        pagina.end();
}

void TCodigo_Barras::ColorButton2Click()
{
    close();
}
