#pragma once
// Permission codes. Every guarded action has a numeric code (the "tag",
// Permissao.nrTag); a user holds a code with six action flags, each granted
// by "X". The login loads the operator's rows into the permission table of
// the shift, which answers the look-ups without touching the database.
//
// Levels name the flag a look-up asks for: "N" dsIncluir, "A" dsAlterar,
// "E" dsExcluir, "V" dsVisualizar, "I" dsImprimir, "B" dsBaixa; "0" asks for
// the code alone. Codes, flags and levels compare ignoring case and trailing
// blanks, as the shop's database does.
//
// The pattern of a guarded action: ask possuiPermissao(code, "V"); when it
// answers false, ask a supervisor (TfrmVerificarPermissao, or on the sale
// screen the liberation-password screen) and go on only when he grants it.

#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class Conexao;
class Query;
}
class QWidget;
class TPrevenda;

// One row of Permissao: the code and its six flags.
struct TLinhaPermissao {
    QString nrTag;
    QString dsIncluir;     // "N"
    QString dsAlterar;     // "A"
    QString dsExcluir;     // "E"
    QString dsVisualizar;  // "V"
    QString dsImprimir;    // "I"
    QString dsBaixa;       // "B"
};

// The operator's permission table: up to 800 rows, filled at login in the
// order the server returns them, read-only for the rest of the shift.
class TTabelaPermissoes {
public:
    static constexpr int MAXIMO_LINHAS = 800;

    // Empties every row.
    void esvaziar() { linhas_.clear(); }
    // Empties the table and copies the rows in order, at most 800 (the rest is
    // not loaded). Returns the number of rows loaded.
    int carregar(const std::vector<TLinhaPermissao>& linhas);
    // Appends a row; false (nothing changes) when the table is full.
    bool adicionar(const TLinhaPermissao& linha);

    int quantidade() const { return static_cast<int>(linhas_.size()); }
    const TLinhaPermissao& linha(int indice) const { return linhas_.at(static_cast<std::size_t>(indice)); }

    // True when some row holds the code and, for a level other than "0", "X"
    // in the level's flag. An unknown or empty level grants nothing. Every
    // row is looked at; the table never shows anything.
    bool possuiPermissao(const QString& codigo, const QString& nivel) const;

private:
    std::vector<TLinhaPermissao> linhas_;
};

// The look-ups of the shift on the operator's table.
// Silent: whether the operator holds the code at the level.
bool possuiPermissao(const TTabelaPermissoes& tabela, const QString& codigo, const QString& nivel);
// The same; answers "S" when granted, otherwise shows "Acesso Negado!"
// (information box) and answers "N".
QString verificarAcesso(const TTabelaPermissoes& tabela, const QString& codigo, const QString& nivel);

// A flag of Permissao grants when it holds "X" (ignoring case and trailing
// blanks).
bool flagConcedida(const QString& flag);

// --- database ----------------------------------------------------------------

// The user's rows of Senha joined with Permissao for a typed password already
// scrambled (codificarSenha). The user name compares ignoring case and
// trailing blanks (nomesGravadosDoUsuario), the password with senhaConfere.
struct TPermissoesDoUsuario {
    bool encontrado = false;               // the user and password have rows
    QString cdPessoa;                      // the user's person code (Senha.cdPessoa)
    std::vector<TLinhaPermissao> linhas;   // every row, in the server's order
};
// For the login: every code the user holds.
TPermissoesDoUsuario lerPermissoesDoUsuario(db::Conexao& conexao, const QString& usuario,
                                            const QString& senhaCodificada);

// The check of both release screens: the user's rows for the code, with the
// typed password already scrambled. Granted when one of them has "X" in
// dsVisualizar (the rule of the login's table, whatever the rows' order);
// cdPessoa is then the user's person code.
struct TLiberacaoSupervisor {
    bool concedida = false;
    int cdPessoa = 0;
};
TLiberacaoSupervisor verificarLiberacaoSupervisor(db::Conexao& conexao, const QString& usuario,
                                                  const QString& senhaCodificada, const QString& codigo);

// The users for the release screens' combo: every Senha.dsNome upper-cased,
// ordered by name (by the engine: SQLite's UPPER folds only ASCII letters,
// so the combo upper-cases and orders them again, preencherComboUsuarios).
QString sqlUsuariosEmMaiusculas();

// The names of a user as stored in `tabela` ("Senha" or "Permissao"): every
// dsNome equal to the typed one ignoring case and trailing blanks, compared
// here as codigoParaComparar compares, the same on every engine (SQLite's
// UPPER folds only ASCII letters: "João" stored never matched "JOÃO"). A
// query then binds these exact texts (emNomesGravados).
QStringList nomesGravadosDoUsuario(db::Conexao& conexao, const QString& tabela, const QString& usuario);
// "<coluna> IN (:<prefixo>0, ...)" for `nomes`, bound by vincularNomesGravados;
// "1 = 0" when there is none.
QString emNomesGravados(const QString& coluna, const QString& prefixo, const QStringList& nomes);
void vincularNomesGravados(db::Query& q, const QString& prefixo, const QStringList& nomes);

// --- permission codes in use ------------------------------------------------
namespace permissao {
inline const QString USAR_PROGRAMA = QStringLiteral("22");
inline const QString CANCELAR_VENDA_OU_ITEM = QStringLiteral("612");
inline const QString DESCONTO_DENTRO_DO_LIMITE = QStringLiteral("613");
inline const QString DESCONTO_ACIMA_DO_LIMITE = QStringLiteral("615");
inline const QString ALTERAR_PRECO_ITEM = QStringLiteral("617");
inline const QString VENDA_SEM_FINANCEIRO = QStringLiteral("627");
inline const QString FORMA_PAGAMENTO_PREVENDA = QStringLiteral("629");
inline const QString DESBLOQUEAR_COMANDA_CATRACA = QStringLiteral("632");
inline const QString PAGAMENTO_TRANSFERENCIA = QStringLiteral("852");
}  // namespace permissao

// --- payment of a sale imported from a pre-sale --------------------------------

// Tender kinds the payment screen asks about.
enum TTipoPagamentoPrevenda { pgCartao = 2, pgCrediario = 3, pgCheque = 4, pgCredito = 5, pgTransferencia = 14 };

// Whether the pre-sale's payment type (TPrevenda::_formaDePagamento) lets the
// sale be paid with the tender: card needs 2, 3, 6 or 13; store credit 1, 5,
// 7, 11 or 14 (other forms: 1, 5, 9, 10, 11 or 14); cheque 4 or 12 (other
// forms: 4, 7 or 12); every other tender fits. The other forms are those of
// PerfilInstalacao::outrasFormasDaPrevenda.
bool formaPagamentoCabeNaPrevenda(int tipoPagamento, int formaDaPrevenda, bool outrasFormas);

// What the rule reads of the sale screen.
struct TContextoPagamentoPrevenda {
    const TPrevenda* primeiraPrevenda = nullptr;  // first loaded pre-sale; null when none is loaded
    bool selecaoComandaExiste = false;            // the comanda-selection form exists
    bool outrasFormasDaPrevenda = false;          // PerfilInstalacao::outrasFormasDaPrevenda
    const TTabelaPermissoes* permissoes = nullptr;
    QString nomeUsuarioLogado;                    // preselected in the supervisor dialog
    QWidget* pai = nullptr;
};

// The payment screen asks it when the operator chooses a tender. True unless
// a plain pre-sale (not a comanda nor a service order) is loaded, the
// comanda selection does not exist and the pre-sale's payment type does not
// fit the tender; then the operator's code 629 ("V"), or else a supervisor in
// the dialog "Alterar forma pagamento pré-venda", allows it. A failure while
// the dialog is up answers false.
bool permitirFormaPagamentoPrevenda(int tipoPagamento, const TContextoPagamentoPrevenda& contexto);
