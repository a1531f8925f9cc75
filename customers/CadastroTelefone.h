#pragma once
// The telephones of a customer (table Telefone), without a window. Each row
// has its own code (cdTelefone, the highest plus one under the numbering lock
// held to the commit); rows of other programs without a code are found by
// their customer and number.

#include "customers/CadastroCliente.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

// The characters a telephone number is typed with, in every field that
// takes one (the column holds 20).
inline constexpr int TAMANHO_NUMERO_TELEFONE = 15;

namespace db {
class Conexao;
}

struct TTelefoneCliente {
    int cdTelefone = 0;     // 0: a row without a code
    int cdPessoa = 0;
    QString numero;         // nmTelefone, up to 15
    QString ramal;          // dsRamal, up to 4
    QString tipo;           // dsTelefone, up to 20
    // The row's columns as listed, by lower-case name, as the engine gave
    // them: what an alteration of it rests on.
    QHash<QString, QVariant> lido;
    // Rows without a code equal in every column (another program's) cannot
    // be told apart: listed each, they are altered and deleted together,
    // and this is how many were listed.
    int iguais = 1;
};

// The customer's telephones ordered by number.
std::vector<TTelefoneCliente> listarTelefones(db::Conexao& conexao, int cdPessoa);
// Inserts the telephone (number trimmed) and returns its new code.
int inserirTelefone(db::Conexao& conexao, const TTelefoneCliente& telefone);
// The same as one write of its own key (incluirUmaVez): a COMMIT whose answer
// is lost is settled by the key, and a retry with the same `operacao` of an
// inclusion that took stores nothing again.
TInclusaoCliente incluirTelefone(db::Conexao& conexao, const TTelefoneCliente& telefone, db::Operacao& operacao);
// Rewrites number, extension and type of the row `listado` (as
// listarTelefones gave it; a row without a code is found by the number it
// had, with the equal ones listed beside it) with those of `telefone`, only where each still holds what was
// listed: a row another till changed or deleted since then is left as it is
// and Excecao(mensagemTelefoneMudou) thrown.
void alterarTelefone(db::Conexao& conexao, const TTelefoneCliente& telefone, const TTelefoneCliente& listado);
// The same as one keyed write (incluirUmaVez, the reference being the
// telephone's code): a COMMIT whose answer is lost is settled by the key,
// and a retry with the same `operacao` of an alteration that took writes
// nothing again (never told as changed by another till). Throws as above.
TInclusaoCliente alterarTelefone(db::Conexao& conexao, const TTelefoneCliente& telefone,
                                 const TTelefoneCliente& listado, db::Operacao& operacao);
QString mensagemTelefoneMudou(const QString& numero);
// Deletes the row `listado` where it still holds number, extension and type
// as listed; changed or deleted by another till since, nothing is deleted and
// Excecao(mensagemTelefoneMudou) is thrown.
void excluirTelefone(db::Conexao& conexao, const TTelefoneCliente& listado);
// The same as one keyed write (incluirUmaVez, the reference being the
// telephone's code): a COMMIT whose answer is lost is settled by the key,
// and a retry with the same `operacao` of a deletion that took deletes
// nothing and is told as stored. Throws as above.
TInclusaoCliente excluirTelefone(db::Conexao& conexao, const TTelefoneCliente& listado, db::Operacao& operacao);
