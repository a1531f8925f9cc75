#pragma once
// The customer list of the register: its filters and ordering turned into
// SQL text with bound values (no window), and the rows it returns.
//
// Every typed text goes in as one bound value: the text followed by "%" (the
// seller code as typed), so a quote lists nothing instead of failing, and a
// typed "%", "_", "[" or "!" stands for itself (db::escaparLike); "%" alone,
// the text the form opens with, lists every customer.
// Texts compare ignoring case on every engine.

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace db {
class Conexao;
}

// The seventeen filters of the list, in the order of the filter combo.
enum class FiltroCliente {
    Todos = 0,
    Codigo,
    Nome,
    DataNascimento,
    Endereco,
    Bairro,
    Telefone,
    Cnpj,
    Cpf,
    Cidade,
    Apelido,
    Regiao,
    SiglaEstado,
    RazaoSocial,
    CodVendedor,
    Email,
    DataCadastro,
};
// The combo's texts, in order.
QStringList textosDosFiltrosDeCliente();

struct TFiltroClientes {
    int tipoPessoa = 0;   // "Todas", "Físicas", "Jurídicas"
    int situacao = 0;     // "Todos", "Ativos", "Inativos"
    int atacado = 0;      // "Todos", "Atacado", "Varejo"
    bool porTipo = false; // only the customer type `codigoTipo`
    int codigoTipo = 0;
    FiltroCliente filtro = FiltroCliente::Nome;
    QString texto;
    QDate dataInicial;    // the two dates of the date filters, both included
    QDate dataFinal;
    // A column title was clicked: order by `coluna` whatever the filter.
    bool ordenarPorColuna = false;
    QString coluna = QStringLiteral("Cliente");
    // The contract columns (installations that keep contracts).
    bool contratos = false;
    // Above 0: only the customer of this code, besides the rest.
    int somenteCodigo = 0;
};

struct TConsultaMontada {
    QString sql;
    QList<QPair<QString, QVariant>> valores;   // parameter name, value
};

TConsultaMontada montarConsultaClientes(const TFiltroClientes& filtro);

// The columns of a list row, by their names in the query (compared ignoring
// case): "Codigo", "Cliente", "Limite_Credito", "Endereco", "Bairro",
// "Cidade", "CEP", "Estado", "Regiao", "TipCli", "Excluir", "Outro" and the
// table's own column names for the rest (dsEmail, nrNumero, ...).
QStringList colunasDaListaDeClientes(bool contratos);
// Whether the list can be ordered by this column (a memo cannot).
bool colunaOrdenavel(const QString& coluna);

// One row: every column's value as text (dates dd/mm/yyyy, numbers with the
// decimal comma, NULL empty), by the column's name in lower case.
class TLinhaCliente {
public:
    QString valor(const QString& coluna) const { return valores.value(coluna.toLower()); }
    QHash<QString, QString> valores;
};

std::vector<TLinhaCliente> consultarClientes(db::Conexao& conexao, const TFiltroClientes& filtro);
// The row of one customer as the list would show it now; empty when it is
// not listed any more.
std::optional<TLinhaCliente> linhaDoCliente(db::Conexao& conexao, int cdPessoa, bool contratos);
