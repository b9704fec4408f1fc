/*
 * Runs the entry and the removal of people in the operator table as two paths that start from one
 * resting state. Entry goes from NOVO through Habilita and the keyboard handlers to
 * ColoridoConfSPClick, which writes one scrambled record. Removal lists the table with
 * ColorButton2Click, which keeps the stored lines in pVetTrab, and ColorButton1Click writes those
 * lines back without the chosen one, so the listing has to come first. Padrao returns the buttons
 * to rest, and done files the change request when the form closes.
 */
#include "pervista/CadastroOperadores.h"

#include "foundation/ColorButton.h"
#include "foundation/FuncArquivos.h"
#include "foundation/FuncEmbaralhador.h"
#include "foundation/FuncIdentificadores.h"
#include "pervista/ControlesEditores.h"
#include "pervista/PastaGravacao.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/ControlEvents.h"
#include "platform/vcl/Edit.h"
#include "posfiles/ArquivosMestre.h"
#include "posfiles/Operadores.h"
#include "posfiles/RegistrosMestre.h"

#include <QComboBox>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// A key typed into the name field as the record can hold it: the letters come
// in upper case, and the blank, ",", "-", ".", the digits and backspace pass.
// Accented letters do not, nor a character that the master-file alphabet
// lacks: the scrambler would drop it and shift the rest of the record out of
// its columns.
QChar teclaDoNome(QChar tecla)
{
    const char16_t c = tecla.unicode();
    if (c == 8)
        return tecla;
    QChar maiuscula;
    if (c >= u'a' && c <= u'z')
        maiuscula = QChar(c - u'a' + u'A');
    else if ((c >= u'A' && c <= u'Z') || rtl::isAsciiDigit(tecla) || c == u' ' || c == u',' || c == u'-'
        || c == u'.')
        maiuscula = tecla;
    else
        return {};
    return TFuncGerais::pTabelaSn.contains(maiuscula) ? maiuscula : QChar();
}

// The name as typing would have left it (a pasted name passes the same filter).
QString nomeDigitado(const QString &texto)
{
    // Each character is judged by itself and a refused one leaves no gap: "José Lima" becomes "JOS
    // LIMA", because é is outside the accepted ranges.
    QString nome;
    for (QChar c : texto) {
        const QChar aceita = teclaDoNome(c);
        // teclaDoNome lets backspace through for the keyboard; in a name it would be stored as a
        // character, so it is dropped here.
        if (!aceita.isNull() && aceita != QChar(8))
            nome += aceita;
    }
    return rtl::Trim(nome);
}

// The four known labels are 12 characters long, dots and blank included, so the names behind them
// begin at the same position. An unknown letter is shown bare, which keeps the person selectable.
QString rotuloFuncao(QChar funcao)
{
    switch (funcao.unicode()) {
    case u'O':
        return u"Operador..: "_s;
    case u'S':
        return u"Supervisor: "_s;
    case u'G':
        return u"Gerente...: "_s;
    case u'D':
        return u"Diretoria.: "_s;
    default:
        return QString(funcao);
    }
}

} // namespace

TCadastro_Operadores::TCadastro_Operadores(QWidget *AOwner)
    : TFormBase(AOwner)
{
    setWindowTitle(u"Cadastro Operadores /Supervisores / Manutenção"_s);
    resize(627, 337);

    lblTitulo = Pervista::Rotulo(
        u"lblTitulo"_s, u"Nome do Operador/Supervisor/Técnico"_s, { 24, 16, 360, 18 }, this);
    edtNomeSP = Pervista::Campo(u"edtNomeSP"_s, 30, { 24, 36, 360, 24 }, this);
    edtNomeSP->setAlignment(Qt::AlignCenter);
    edtNomeSP->setEnabled(false);

    lblFunc = Pervista::Rotulo(u"lblFunc"_s, u"Função"_s, { 404, 16, 200, 18 }, this);
    cbbFuncao = new QComboBox(this);
    cbbFuncao->setObjectName(u"cbbFuncao"_s);
    cbbFuncao->setGeometry(404, 36, 200, 24);
    // Saving takes the first character of the chosen text as the function code, so an item must
    // begin with the letter that rotuloFuncao recognises.
    cbbFuncao->addItems({ u"O-Operador"_s, u"S-Supervisor"_s, u"G-Gerente"_s, u"D-Diretoria"_s });
    cbbFuncao->setEnabled(false);

    lblSenha = Pervista::Rotulo(u"lblSenha"_s, u"Senha"_s, { 24, 70, 160, 18 }, this);
    edtSenhaSP = Pervista::Campo(u"edtSenhaSP"_s, 13, { 24, 90, 160, 24 }, this);
    edtSenhaSP->setNumbersOnly(true);
    edtSenhaSP->setEchoMode(QLineEdit::Password);
    edtSenhaSP->setEnabled(false);

    ColorButton3 = Pervista::Botao(u"ColorButton3"_s, u"NOVO"_s, { 214, 88, 110, 28 }, this);
    ColoridoConfSP = Pervista::Botao(u"ColoridoConfSP"_s, u"Gravar Registro"_s, { 334, 88, 140, 28 }, this);
    ColoridoConfSP->setEnabled(false);

    lblSubTit = Pervista::Rotulo(
        u"lblSubTit"_s, u"Operadores/Sup/Técnicos para Seleção de Exclusão"_s, { 24, 150, 420, 18 }, this);
    cbSelecao = new QComboBox(this);
    cbSelecao->setObjectName(u"cbSelecao"_s);
    cbSelecao->setGeometry(24, 170, 450, 24);
    cbSelecao->setEnabled(false);
    ColorButton2 = Pervista::Botao(u"ColorButton2"_s, u"Seleciona p/Excluir"_s, { 24, 206, 170, 28 }, this);
    ColorButton1 = Pervista::Botao(u"ColorButton1"_s, u"Excluir Registro"_s, { 204, 206, 150, 28 }, this);
    ColorButton1->setEnabled(false);
    Fechar = Pervista::Botao(u"Fechar"_s, u"Fechar"_s, { 494, 290, 110, 28 }, this);

    connect(ColorButton3, &QPushButton::clicked, this, &TCadastro_Operadores::ColorButton3Click);
    connect(ColoridoConfSP, &QPushButton::clicked, this, &TCadastro_Operadores::ColoridoConfSPClick);
    connect(ColorButton2, &QPushButton::clicked, this, &TCadastro_Operadores::ColorButton2Click);
    connect(ColorButton1, &QPushButton::clicked, this, &TCadastro_Operadores::ColorButton1Click);
    connect(Fechar, &QPushButton::clicked, this, &TCadastro_Operadores::FecharClick);

    FormCreate(this);
    vcl::setOnKeyPress(edtNomeSP, [this](QObject *sender, QChar &key) { Maiusculas(sender, key); });
    // Enter moves on as in every field, and then asks about the password.
    vcl::setOnKeyDown(edtNomeSP, [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        // Enter is recognised before keydown gets the key, since the value could differ
        // afterwards. Maiusculas then receives a carriage return made by hand, which takes it past
        // the filter to the password question.
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        keydown(sender, key, shift);
        if (enter) {
            QChar tecla(13);
            Maiusculas(sender, tecla);
        }
    });
    bindEnter(cbbFuncao, &TFormBase::ChangeEnter);
    bindExit(cbbFuncao, &TFormBase::ChangeExit);
    bindKeyDown(cbbFuncao, &TFormBase::keydown2);
}

QString TCadastro_Operadores::arquivo() const
{
    return Pervista::PastaGravacao() + u"OpeSup.Cnf"_s;
}

// Resting state: a new entry, a listing or closing can be chosen, while name, function, list and
// both confirming buttons are shut. Field contents are left alone, so callers clear what they want
// emptied.
void TCadastro_Operadores::Padrao()
{
    ColorButton3->setEnabled(true);
    ColorButton2->setEnabled(true);
    Fechar->setEnabled(true);
    ColorButton1->setEnabled(false);
    edtNomeSP->setEnabled(false);
    cbbFuncao->setEnabled(false);
    ColoridoConfSP->setEnabled(false);
    cbSelecao->setEnabled(false);
}

void TCadastro_Operadores::Habilita()
{
    edtNomeSP->setEnabled(true);
    cbbFuncao->setEnabled(true);
    ColoridoConfSP->setEnabled(true);
}

void TCadastro_Operadores::ColorButton3Click()
{
    Habilita();
    ColorButton2->setEnabled(false);
    ColorButton3->setEnabled(false);
    Pervista::Foca(edtNomeSP);
}

// Serves as key filter and, for Enter, as the choice of password. A refused key leaves as a null
// QChar. Yes shuts the password field; No empties it, opens it and moves the focus there.
void TCadastro_Operadores::Maiusculas(QObject *, QChar &Key)
{
    bSenhaGerada = true;
    if (Key != QChar(13)) {
        Key = teclaDoNome(Key);
        return;
    }
    if (Confirma(u"Mantém Senha Automática Padrão ?"_s)) {
        edtSenhaSP->setEnabled(false);
        return;
    }
    bSenhaGerada = false;
    edtSenhaSP->clear();
    edtSenhaSP->setEnabled(true);
    Pervista::Foca(edtSenhaSP);
}

void TCadastro_Operadores::ColoridoConfSPClick()
{
    const QString nome = nomeDigitado(edtNomeSP->text());
    // The length counts what survives the filter and the trim, with digits, inner blanks and
    // punctuation included: "José1" shrinks to "JOS1", 4 characters, and is refused.
    if (nome.size() < 5) {
        Mensagem(u"Informe o Nome com pelo Menos 5 Letras"_s, u"Nome do Operador/Supervisor"_s);
        Pervista::Foca(edtNomeSP);
        return;
    }
    const QChar funcao = cbbFuncao->currentText().at(0);
    if (!Confirma(u"Confirma Gravação do "_s + cbbFuncao->currentText())) {
        Pervista::Foca(edtNomeSP);
        return;
    }
    if (!Pervista::ChecaPastaGravacao())
        return;

    // A typed password is reduced to its digits and brought to 13 places; the automatic one is
    // derived from the moment of saving.
    const QString senha = bSenhaGerada ? Operadores::SenhaAutomatica(rtl::Now())
                                       : TFuncGerais::ZeroEsquerda(So_Numeros(edtSenhaSP->text()), 13);
    const QString linha = Operadores::Embaralha(Operadores::Registro(senha, funcao, nome));

    // A person of the same name: an active one refuses the name, an inactive
    // one gives up its record. Without the file, the record starts it.
    const QString tabela = arquivo();
    const QString chave = Operadores::ChaveNome(nome);
    // A missing table gets the same error text as a failed search, so both lead to the branch that
    // writes a new record.
    const QString achado
        = rtl::fileExists(tabela) ? TFuncGerais::BuscaSequeSub(chave, tabela, 30, 30) : u"ERR"_s;
    QString gravado;
    if (Pervista::EhErro(achado)) {
        gravado = TFuncGerais::Grava_Arq_Texto(tabela, linha);
    } else if (Operadores::Operador::De(achado).ativo()) {
        Mensagem(
            u"Usuário já Cadastrado, Altere o Nome p/ Nova Senha"_s, u"Favor Alterar o Nome do Usuário"_s);
        edtNomeSP->clear();
        Padrao();
        return;
    } else {
        // Same key and range as the search above, this time for the record's number, which the
        // rewrite needs. Zero means that no record matched, for instance because the table changed
        // between the two searches.
        const int registro = TFuncGerais::BuscaSequeSubI(chave, tabela, 30, 30);
        if (registro == 0) {
            Mensagem(u"CUIDADO: Operador/Sup/Ger/Dir Não Encontrado"_s, u"Atualização de Registro"_s);
            return;
        }
        gravado = RegistrosMestre::Regrava_Item(tabela, linha, registro);
    }
    // A record that did not reach the file is not reported as saved.
    if (Pervista::EhErro(gravado)) {
        Mensagem(gravado, QString());
        return;
    }

    edtNomeSP->clear();
    cbbFuncao->setCurrentIndex(0);
    // By now the record is in the recording folder, so a failed copy brings a warning and does not
    // undo the entry.
    if (Pervista::EhErro(RegistrosMestre::CopiaParaLeitura(u"OpeSup.Cnf"_s)))
        Mensagem(u"ATENÇÃO: Erro na Geração de Tabela Operadores p/ Leitura"_s,
            u"CUIDADO: Não consegui mover Arquivo de Operadores"_s);
    Padrao();
    if (ColorButton3->isEnabled())
        ColorButton3->setFocus();
    else
        Pervista::Foca(edtNomeSP);
}

void TCadastro_Operadores::ColorButton2Click()
{
    cbSelecao->clear();
    if (!Pervista::ChecaPastaGravacao())
        return;
    pVetTrab.clear();
    QList<Operadores::Operador> lidos;
    const QString lido = Operadores::LeOperadores(arquivo(), lidos);
    for (const Operadores::Operador &o : std::as_const(lidos)) {
        pVetTrab << o.linha;
        if (o.ativo())
            cbSelecao->addItem(rotuloFuncao(o.funcao()) + o.nome(), int(pVetTrab.size() - 1));
    }
    if (Pervista::EhErro(lido))
        Mensagem(lido, QString());
    // Without a listed person there is nobody to delete.
    if (cbSelecao->count() == 0) {
        Padrao();
        return;
    }
    edtNomeSP->clear();
    cbSelecao->setCurrentIndex(0);
    ColorButton1->setEnabled(true);
    cbSelecao->setEnabled(true);
}

void TCadastro_Operadores::ColorButton1Click()
{
    if (!Confirma(u"Confirma a Exclusão de "_s + cbSelecao->currentText())) {
        ColorButton1->setEnabled(false);
        Padrao();
        return;
    }
    // The position comes from the item's data and not from its row, since inactive people shift
    // the rows. Without valid data, -1 matches no position.
    const int escolhida = cbSelecao->currentData().isValid() ? cbSelecao->currentData().toInt() : -1;
    QStringList mantidas;
    for (int i = 0; i < pVetTrab.size(); ++i)
        if (i != escolhida && pVetTrab.at(i).size() > 2)
            mantidas << pVetTrab.at(i);

    // The table is replaced whole, so a failed write loses no one; without
    // anyone left it stays as an empty table, which closing still publishes.
    const QString gravado = TFuncGerais::GravaArquivoInteiro(arquivo(), mantidas);
    if (Pervista::EhErro(gravado)) {
        Mensagem(gravado, QString());
    } else {
        Mensagem(u"Registro Excluído com Sucesso"_s, u"Exclusão de Registro"_s);
        // Lists the table again so that pVetTrab and the list follow what was just written. This
        // can reopen the deletion controls, hence the calls that shut them come afterwards.
        ColorButton2Click();
    }
    ColorButton1->setEnabled(false);
    Padrao();
}

void TCadastro_Operadores::FecharClick()
{
    close();
}

void TCadastro_Operadores::FormClose()
{
    RegistrosMestre::Grava_Solicitacao(RegistrosMestre::Cadastro::Operadores);
}

void TCadastro_Operadores::done(int r)
{
    // The flag is set before FormClose runs, so the request goes out once even if done is entered
    // again.
    if (!m_fechado) {
        m_fechado = true;
        FormClose();
    }
    TFormBase::done(r);
}
