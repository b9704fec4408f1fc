/*
 * Lets the user pick one certificate from a store, or import another into it, and returns the
 * serial number picked. Escolhe builds the form, whose constructor lays out the widgets and then
 * has carrega fill the table. An import goes through the store and back to carrega, which selects
 * the newcomer. The link between table and result is the serial number that carrega keeps as user
 * data in the third column and NumeroSerie reads back.
 */
#include "foundation/SelecionaCertificado.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <memory>

#include "foundation/ColorButton.h"
#include "foundation/Fundo.h"
#include "foundation/FuncIdentificadores.h"
#include "platform/nfe/NFeException.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Dialogs.h"
#include "platform/vcl/GuardedApplication.h"

using namespace Qt::StringLiterals;

namespace {

const QString kTituloImporta = u"Importa Certificado Digital"_s;

TColorButton *botao(QWidget *form, const char *nome, const QString &texto, QRect geometria)
{
    auto *button = new TColorButton(texto, form);
    button->setObjectName(QLatin1String(nome));
    button->setGeometry(geometria);
    button->SetBackColor(QColor(189, 215, 213));
    button->SetForeColor(QColor(73, 118, 114));
    button->SetHoverColor(QColor(252, 251, 194));
    return button;
}

} // namespace

QString TSeleciona_Certificado::Escolhe(const nfe::CertificateStore &store, QWidget *owner)
{
    // The form must outlive exec(), because NumeroSerie reads the table afterwards. A row is
    // preselected whenever the list has one, so the dialog's result, not the selection, tells a
    // choice from a cancel.
    std::unique_ptr<TSeleciona_Certificado> form(new TSeleciona_Certificado(store, owner));
    return form->exec() == QDialog::Accepted ? form->NumeroSerie() : QString();
}

TSeleciona_Certificado::TSeleciona_Certificado(const nfe::CertificateStore &store, QWidget *owner)
    : TFormBase(owner)
    , m_store(store)
{
    setWindowTitle(u" Seleciona Certificado Digital"_s);
    resize(720, 330);
    colocaFundo(this);

    auto *titulo = new QLabel(
        u"Certificados Digitais do repositório "_s + QDir::toNativeSeparators(m_store.folder()), this);
    titulo->setObjectName(u"lblRepositorio"_s);
    titulo->move(12, 10);
    titulo->adjustSize();

    m_lista = new QTableWidget(0, 4, this);
    m_lista->setObjectName(u"lstCertificados"_s);
    m_lista->setGeometry(12, 32, 696, 240);
    m_lista->setHorizontalHeaderLabels({ u"Empresa"_s, u"CNPJ"_s, u"Número de Série"_s, u"Validade"_s });
    m_lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lista->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without this a double click could open a cell editor, while here it means choosing the row.
    m_lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lista->verticalHeader()->hide();
    m_lista->setColumnWidth(0, 260);
    m_lista->setColumnWidth(1, 130);
    m_lista->setColumnWidth(2, 200);
    m_lista->horizontalHeader()->setStretchLastSection(true);
    connect(m_lista, &QTableWidget::cellDoubleClicked, this, [this] { btnSelecionaClick(); });

    TColorButton *importa = botao(this, "btnImporta", u"Importa Certificado"_s, QRect(12, 284, 180, 32));
    connect(importa, &QAbstractButton::clicked, this, [this] {
        // btnImportaClick catches only EACBrNFeException; other exceptions must not unwind into
        // Qt's event loop, hence the guarded call.
        vcl::deliverGuarded([&] {
            btnImportaClick();
            return true;
        });
    });
    TColorButton *seleciona = botao(this, "btnSeleciona", u"Seleciona"_s, QRect(478, 284, 110, 32));
    connect(seleciona, &QAbstractButton::clicked, this, &TSeleciona_Certificado::btnSelecionaClick);
    TColorButton *cancela = botao(this, "btnCancela", u"Cancela"_s, QRect(598, 284, 110, 32));
    connect(cancela, &QAbstractButton::clicked, this, &QDialog::reject);

    FormCreate(this);
    // Needs m_lista to exist, so it follows the layout. The empty serial number matches no row,
    // which leaves the first one selected.
    carrega(QString());
}

void TSeleciona_Certificado::carrega(const QString &serie)
{
    const QList<nfe::CertificadoInfo> certificados = m_store.list();
    m_lista->setRowCount(int(certificados.size()));
    // With three certificates and the serial number of the third, this goes from 0 to 2; with an
    // unknown one it stays 0. In an empty store it is -1 and no row is selected.
    int atual = certificados.isEmpty() ? -1 : 0;
    for (int row = 0; row < certificados.size(); ++row) {
        const nfe::CertificadoInfo &c = certificados[row];
        const QString cnpj = c.cnpj.isEmpty() ? QString() : TFuncGerais::mascaraCNPJ(c.cnpj);
        // The expiry is converted to local time before the date is cut out: 01:00 UTC on the 10th
        // shows as the 9th where the clock is three hours behind.
        const QStringList colunas { c.razaoSocial, cnpj, c.numeroSerie,
            rtl::DateToStr(c.validade.toLocalTime().date()) };
        // The table owns its items and deletes the one it replaces, so loading again leaks
        // nothing.
        for (int col = 0; col < colunas.size(); ++col)
            m_lista->setItem(row, col, new QTableWidgetItem(colunas[col]));
        m_lista->item(row, 2)->setData(Qt::UserRole, c.numeroSerie);
        if (!serie.isEmpty() && c.numeroSerie == serie)
            atual = row;
    }
    if (atual >= 0)
        m_lista->selectRow(atual);
}

QString TSeleciona_Certificado::NumeroSerie() const
{
    const int row = m_lista->currentRow();
    // The current row and the selection are separate in Qt: a cell can stay current after its row
    // is deselected, and that must not count as a choice.
    if (row < 0 || row >= m_lista->rowCount() || m_lista->selectedItems().isEmpty())
        return {};
    return m_lista->item(row, 2)->data(Qt::UserRole).toString();
}

void TSeleciona_Certificado::btnSelecionaClick()
{
    // The dialog stays open after this message, so Escolhe does not see an accepted form without a
    // serial number.
    if (NumeroSerie().isEmpty()) {
        Mensagem(u"Selecione um Certificado Digital da lista ou importe um arquivo"_s, windowTitle());
        return;
    }
    accept();
}

void TSeleciona_Certificado::btnImportaClick()
{
    const QString arquivo = rtl::dialogs().chooseFile(
        kTituloImporta, QDir::homePath(), u"Certificado Digital (*.pfx *.p12 *.PFX *.P12)"_s);
    if (arquivo.isEmpty())
        return;
    try {
        const nfe::CertificadoInfo importado = m_store.importPkcs12(arquivo, [] {
            // The callback tells a cancelled prompt (no value) from a password left blank, which
            // is passed on as an empty byte array.
            const std::optional<QString> senha
                = rtl::dialogs().password(u"Senha do Certificado Digital"_s, kTituloImporta);
            return senha ? std::optional<QByteArray>(senha->toUtf8()) : std::nullopt;
        });
        // Reached only when the import succeeds; after a failure the list and its selection stay
        // as they were.
        carrega(importado.numeroSerie);
    } catch (const EACBrNFeException &e) {
        Mensagem(e.message(), kTituloImporta);
    }
}
