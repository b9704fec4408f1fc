#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include "testing/pki/TestPki.h"

// The demo's sandbox store: one folder holding the test certificates, the
// program folder, the server folders with a few terminals' day files and
// contingency NFC-e, the documents SEFAZ already holds, and the files through
// which the demo's services are reached. scripts/demo drives it step by step.
namespace demo {

struct Sandbox
{
    explicit Sandbox(const QString &raiz);

    QString raiz; // ends with "/"
    QString pki() const { return raiz + QStringLiteral("pki/"); }
    QString programa() const { return raiz + QStringLiteral("programa/"); }
    QString leitura() const { return raiz + QStringLiteral("servidor/Leitura/"); }
    QString gravacao() const { return raiz + QStringLiteral("servidor/Gravacao/"); }
    QString contingencia() const { return gravacao() + QStringLiteral("Contingencia/"); }
    QString autorizadas() const { return raiz + QStringLiteral("sefaz/autorizadas/"); }
    QString servicos() const { return raiz + QStringLiteral("servicos/"); }
    QString chaveApi() const { return servicos() + QStringLiteral("chave-api"); }
    QString banco() const { return servicos() + QStringLiteral("banco.env"); }
    QString manifesto() const { return raiz + QStringLiteral("notas.txt"); }
};

// What each document laid out stands for, and what the roads must make of it.
enum class Papel {
    Autorizada, // a contingency NFC-e SEFAZ authorises
    Recusada, // changed after it was signed: SEFAZ refuses it
    JaAutorizada, // the terminal got it authorised itself ("OK")
    Duplicada, // SEFAZ holds it already: the terminal never got the answer
    Cancelamento, // the pending cancellation of a note filed and held by SEFAZ
    Nfi, // a terminal's NFI note: filed, never sent
};
QString nomePapel(Papel p);

struct Documento
{
    Papel papel;
    QString chave;
    QString nome; // in the contingency folder
};

// The day the store works on and the order-ticket lines and products it has.
struct Loja
{
    QDate dia;
    QList<Documento> documentos;
    int linhasComanda = 0; // order-ticket lines in Leitura
    QStringList terminais; // with coupon files of the day
    int produtosEmFalta = 0; // back-office products at or below their minimum, or negative
};

// The test certificates in sandbox.pki(), made there by criaPki and read back by carregaPki.
TestPki criaPki(const Sandbox &s);
TestPki carregaPki(const Sandbox &s);

// The server folders for the day `dia`: the contingency documents (signed with
// the store's test certificate, emitted in the morning), the day folder with
// the coupon files and the note already filed, "comandaprod.txt" in Leitura;
// the documents SEFAZ holds in sandbox.autorizadas(); a fresh API key for the
// backend; the manifest. The schemas and services table are the installed
// program folder's. Throws std::runtime_error on failure.
void montaServidor(const Sandbox &s, const TestPki &pki, const QDate &dia);

// The program folder for the services started meanwhile: the services table
// pointing at the simulator, the certificate in the store, the configuration
// file written by the configuration writer (all but the backend's key, which
// the technician puts in with Gerenciador itself), and the back office's
// products. Throws std::runtime_error on failure.
void montaPrograma(const Sandbox &s, const TestPki &pki, const QString &urlSefaz, const QString &urlBackend);

Loja carregaLoja(const Sandbox &s);

// KEY=value lines (pgcluster.sh's info file, pki.env).
QMap<QString, QString> leVariaveis(const QString &caminho);

// The connection `nome` to the sandbox's back office (sandbox.banco()), open.
// Throws std::runtime_error with the server's text when it cannot be opened.
QSqlDatabase abreBanco(const Sandbox &s, const QString &nome);

} // namespace demo
