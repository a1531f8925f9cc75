#pragma once
// The look-ups of the NF-e recipient form and of the order list, on the
// connection given (callers pass DModulo->Conexao). Every value is bound;
// lists of numbers are bound one parameter each and dates as dates. None
// opens a transaction; database errors go on as db::ErroBanco.

#include "platform/money/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace db {
class Conexao;
}

// The person as the recipient form shows it.
struct PessoaNFe {
    int codigo = 0;
    QString nome;
    QString email;
    QString ser;
    QString existir;
    QString ativo;       // "S" or "N" (NULL, blank and any other mark: "N")
    // The main address (of several rows, the one the sale's recipient takes);
    // its state in capitals, ufCadastrada when the table of states has it.
    bool temEndereco = false;
    bool ufCadastrada = false;
    QString bairro, cidade, logradouro, cep, uf, numero, municipio, telefone;
    QString cnpj;        // CPF of an individual, CNPJ of a company
    QString ie;
    QString razao;
    // Customers only.
    QString inscricaoMunicipal;
    QString atacado;
    QString isento;
    std::optional<int> codigoVendedor;
    QString tipoCliente;
};
// The municipality code of an address as stored (another program may write
// it with blanks around it), read once for the recipient form's check and
// for the note's recipient: what the check accepts is what the note carries.
QString codigoMunicipioGravado(const QString& gravado);
// The person with its main address; none without a Pessoa row.
std::optional<PessoaNFe> lerPessoaNFe(db::Conexao& conexao, int codigo);
// Why the person's main address cannot be an NF-e recipient's (no address,
// no state, a state the table of states has not; outside "EX", no
// municipality code, one that is not seven digits or one of another state);
// empty when it can.
QString motivoDaUFDaPessoa(const PessoaNFe& pessoa);
// Pessoa.ser, empty without a row.
QString papelDaPessoa(db::Conexao& conexao, int codigo);
// Cliente.cdPessoa_1 of the customer, 0 when empty or not a number.
int retornarVendedorCliente(db::Conexao& conexao, const QString& codigoCliente);

// --- carriers --------------------------------------------------------------------------

// The active carriers (role "P" with a TRANSPORTADORA row), "name | code",
// by name.
QStringList listarTransportadoras(db::Conexao& conexao);
struct DadosTransportadora {
    QString uf, endereco, cidade, documento, registro, rntc;
};
std::optional<DadosTransportadora> lerTransportadora(db::Conexao& conexao, int codigo);
// The states of the table Estado, by siglaEstado, each once.
QStringList listarUFsCadastradas(db::Conexao& conexao);

// --- coupons typed as the source document ---------------------------------------------------

// The coupon or NFC-e was already turned into another note.
bool cupomJaUtilizado(db::Conexao& conexao, const QString& numero);
// How many emitted coupons or NFC-e carry the number.
int cuponsComNumero(db::Conexao& conexao, const QString& numero);

// --- the customer's finished orders (order list) ---------------------------------------------

struct FiltroPedidosCliente {
    int cliente = 0;
    QDate inicio;
    QDate fim;
    QString prefixo;        // the start of the number, empty for all
    QStringList excluidos;  // numbers already collected
    bool porData = false;   // else by number
};
struct PedidoCliente {
    QString numero;
    Currency valor;
};
QList<PedidoCliente> listarPedidosCliente(db::Conexao& conexao, const FiltroPedidosCliente& filtro);
// The text of that statement (for the tests of its binding).
QString sqlPedidosCliente(const FiltroPedidosCliente& filtro);

struct ItemPedidoCliente {
    QString codigo;
    QString descricao;
    double quantidade = 0;
    Currency valor;
    Currency total;
};
QList<ItemPedidoCliente> itensPedidoCliente(db::Conexao& conexao, int cliente, const QString& numero);
