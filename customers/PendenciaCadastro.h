#pragma once
// A keyed write of the customer register (an inclusion of a customer or a
// telephone, the visits of a contract) whose outcome is not known: its
// COMMIT's answer lost and the look-up unable to settle it. Its key is kept
// beside the till, one small file per kind of write, until the key settles
// it, so that a form closed meanwhile (or a program stopped) leaves it to the
// next opening of the same form: the operator's repeat rests on that key, as
// with the form still open, and never stores the write a second time under a
// new one.

#include "platform/db/OperacaoUnica.h"

#include <QString>

#include <optional>

struct TPendenciaCadastro {
    db::Operacao operacao;   // its tipo names the kind of write
    // The write as the operator reads it, with its article ("a inclusão do
    // telefone 21 5555-0000").
    QString oQue;
    QString nome;            // the customer's name
    int cdPessoa = 0;        // the customer it is for; 0: none yet (a new customer)
};

// One file per kind of write; a kind kept per customer (a telephone) gives
// its `cdPessoa`, so that one customer's write never takes another's place.
class TPendenciasCadastro {
public:
    // `pasta`: the till's folder (empty: the installation folder).
    explicit TPendenciasCadastro(QString pasta = QString()) : pasta_(std::move(pasta)) {}
    // The write of kind `tipo` still in doubt; none when there is none (or
    // its file cannot be read).
    std::optional<TPendenciaCadastro> ler(const QString& tipo, int cdPessoa = 0) const;
    // Kept until settled; a file that cannot be written is told to the
    // operator (core/EscritaEmDuvida, guardarEmDuvida) and gives false.
    bool guardar(const TPendenciaCadastro& p, bool porCliente = false) const;
    // Settled (stored, or surely not): nothing left for the next opening.
    void apagar(const QString& tipo, int cdPessoa = 0) const;
    QString arquivo(const QString& tipo, int cdPessoa = 0) const;

private:
    QString pasta_;
};
