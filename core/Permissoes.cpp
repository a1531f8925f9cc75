/*
 * Answers whether a user may carry out a guarded action, from two sources: the table held in
 * memory for the shift and queries over Senha and Permissao. Both password checks open their query
 * through abrirSenhaPermissao, which first finds the user's stored names and binds them as exact
 * texts; the password is then compared row by row here, outside the SQL. The pre-sale rule at the
 * end chains the pieces: payment type first, then the operator's table, then the supervisor
 * dialog, stopping at the first one that allows the tender.
 */
#include "core/Permissoes.h"

#include "core/ComparacaoCodigos.h"
#include "core/FrmVerificarPermissao.h"
#include "core/Objetos.h"
#include "core/Senha.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The flag a level reads; null for an unknown level, and for "0" (the code
// alone) the row itself answers.
const QString* flagDoNivel(const TLinhaPermissao& l, const QString& nivel) {
    const QString n = codigoParaComparar(nivel);
    // The pointer refers into the row passed in, so it is good only while that row lives and stays
    // in place.
    if (n == u"N") return &l.dsIncluir;
    if (n == u"A") return &l.dsAlterar;
    if (n == u"E") return &l.dsExcluir;
    if (n == u"V") return &l.dsVisualizar;
    if (n == u"I") return &l.dsImprimir;
    if (n == u"B") return &l.dsBaixa;
    return nullptr;
}

// Must accept the levels of flagDoNivel plus "0" and nothing else: possuiPermissao dereferences
// that pointer on the strength of this test, so a level added only here would dereference null.
bool nivelValido(const QString& nivel) {
    const QString n = codigoParaComparar(nivel);
    return n == u"0" || n == u"N" || n == u"A" || n == u"E" || n == u"V" || n == u"I" || n == u"B";
}

// Senha joined with Permissao for one user (and one code): the rows of both
// tables stored under the user's names, each side by the names it holds
// (nomesGravadosDoUsuario). The password is not compared here: scrambled
// passwords compare case-sensitively, which the shop's database
// (case-insensitive) would not do; each row's dsSenha is checked with
// senhaConfere. False when either table has no row of the user.
bool abrirSenhaPermissao(db::Query& q, db::Conexao& conexao, const QString& usuario, const QString* codigo) {
    const QStringList senhas = nomesGravadosDoUsuario(conexao, QStringLiteral("Senha"), usuario);
    const QStringList permissoes = nomesGravadosDoUsuario(conexao, QStringLiteral("Permissao"), usuario);
    // The query has not been opened at this point, so a caller that gets false must return without
    // reading q.
    if (senhas.isEmpty() || permissoes.isEmpty()) return false;
    // The cross join pairs each Senha row with each Permissao row: 2 stored spellings in Senha and
    // 30 permission rows give 60 rows. The callers' password test drops the pairs whose Senha row
    // does not match.
    QString sql = QStringLiteral(
        "SELECT S.dsSenha, S.cdPessoa, P.nrTag, P.dsIncluir, P.dsAlterar, P.dsExcluir, P.dsVisualizar, "
        "P.dsImprimir, P.dsBaixa "
        "FROM Senha S {NOLOCK} CROSS JOIN Permissao P {NOLOCK} WHERE ") +
        emNomesGravados(QStringLiteral("S.dsNome"), QStringLiteral("SENHA"), senhas) + QStringLiteral(" AND ") +
        emNomesGravados(QStringLiteral("P.dsNome"), QStringLiteral("PERMISSAO"), permissoes);
    // The column is normalised because the bound value has been through codigoParaComparar. The
    // placeholder exists only when a code is given, so the binding below must keep the same
    // condition.
    if (codigo) sql += QStringLiteral(" AND UPPER(RTRIM(P.nrTag)) = :TAG");
    q.setSQL(sql);
    vincularNomesGravados(q, QStringLiteral("SENHA"), senhas);
    vincularNomesGravados(q, QStringLiteral("PERMISSAO"), permissoes);
    if (codigo) q.param(QStringLiteral("TAG"), codigoParaComparar(*codigo));
    q.open();
    return true;
}

// Reads the row the query stands on, so call it only while eof() is false; the columns named here
// must stay in the select list of abrirSenhaPermissao.
TLinhaPermissao linhaDaConsulta(const db::Query& q) {
    TLinhaPermissao l;
    l.nrTag = q.campo(QStringLiteral("nrTag")).asString();
    l.dsIncluir = q.campo(QStringLiteral("dsIncluir")).asString();
    l.dsAlterar = q.campo(QStringLiteral("dsAlterar")).asString();
    l.dsExcluir = q.campo(QStringLiteral("dsExcluir")).asString();
    l.dsVisualizar = q.campo(QStringLiteral("dsVisualizar")).asString();
    l.dsImprimir = q.campo(QStringLiteral("dsImprimir")).asString();
    l.dsBaixa = q.campo(QStringLiteral("dsBaixa")).asString();
    return l;
}

bool senhaDaLinhaConfere(const db::Query& q, const QString& senhaCodificada) {
    const db::Campo senha = q.campo(QStringLiteral("dsSenha"));
    // The null state travels beside the text, so that senhaConfere can tell a NULL password from
    // an empty one.
    return senhaConfere(senha.asString(), senhaCodificada, senha.isNull());
}

bool contem(std::initializer_list<int> valores, int v) { return std::find(valores.begin(), valores.end(), v) != valores.end(); }

}  // namespace

// Stops at the first refused row: 1000 rows given leave the first 800 and return 800.
int TTabelaPermissoes::carregar(const std::vector<TLinhaPermissao>& linhas) {
    esvaziar();
    for (const TLinhaPermissao& l : linhas)
        if (!adicionar(l)) break;
    return quantidade();
}

bool TTabelaPermissoes::adicionar(const TLinhaPermissao& linha) {
    if (quantidade() >= MAXIMO_LINHAS) return false;
    linhas_.push_back(linha);
    return true;
}

bool TTabelaPermissoes::possuiPermissao(const QString& codigo, const QString& nivel) const {
    // Refuses an unknown level even when the code is held, and guarantees a flag to read for every
    // level but "0".
    if (!nivelValido(nivel)) return false;
    const bool somenteCodigo = codigoParaComparar(nivel) == u"0";
    bool concedida = false;
    for (const TLinhaPermissao& l : linhas_) {
        if (!mesmoCodigo(l.nrTag, codigo)) continue;
        // For "0" the short circuit skips flagDoNivel, which would return null. With the code in
        // two rows, one flag empty and the other "X", the result is true; a later row cannot take
        // a grant back.
        if (somenteCodigo || flagConcedida(*flagDoNivel(l, nivel))) concedida = true;
    }
    return concedida;
}

bool possuiPermissao(const TTabelaPermissoes& tabela, const QString& codigo, const QString& nivel) {
    return tabela.possuiPermissao(codigo, nivel);
}

QString verificarAcesso(const TTabelaPermissoes& tabela, const QString& codigo, const QString& nivel) {
    if (tabela.possuiPermissao(codigo, nivel)) return QStringLiteral("S");
    ui::mostrar({QStringLiteral("Acesso Negado!"), QStringLiteral("Informação"), ui::Icone::Informacao, ui::Botoes::Ok,
                 ui::Resposta::Ok});
    return QStringLiteral("N");
}

bool flagConcedida(const QString& flag) { return codigoParaComparar(flag) == u"X"; }

TPermissoesDoUsuario lerPermissoesDoUsuario(db::Conexao& conexao, const QString& usuario,
                                            const QString& senhaCodificada) {
    TPermissoesDoUsuario r;
    db::Query q(conexao);
    if (!abrirSenhaPermissao(q, conexao, usuario, nullptr)) return r;
    for (; !q.eof(); q.next()) {
        if (!senhaDaLinhaConfere(q, senhaCodificada)) continue;
        // Tested before encontrado is set, so cdPessoa comes from the first row whose password
        // matches. An unknown name, a wrong password and a user without Permissao rows all leave
        // encontrado false.
        if (!r.encontrado) r.cdPessoa = q.campo(QStringLiteral("cdPessoa")).asString();
        r.encontrado = true;
        r.linhas.push_back(linhaDaConsulta(q));
    }
    q.close();
    return r;
}

TLiberacaoSupervisor verificarLiberacaoSupervisor(db::Conexao& conexao, const QString& usuario,
                                                  const QString& senhaCodificada, const QString& codigo) {
    TLiberacaoSupervisor r;
    db::Query q(conexao);
    if (!abrirSenhaPermissao(q, conexao, usuario, &codigo)) return r;
    // The code may be stored in more than one row of the user (the code with
    // a trailing blank, the name written another way), in no given order:
    // as in the login's table (possuiPermissao), a row that grants is enough.
    for (; !q.eof(); q.next()) {
        if (!senhaDaLinhaConfere(q, senhaCodificada)) continue;
        // Rows with a matching password but no "X" are passed over, and cdPessoa is taken from the
        // row that grants; on refusal it stays 0.
        if (flagConcedida(q.campo(QStringLiteral("dsVisualizar")).asString())) {
            r.concedida = true;
            r.cdPessoa = q.campo(QStringLiteral("cdPessoa")).asInteger();
            break;
        }
    }
    q.close();
    return r;
}

QString sqlUsuariosEmMaiusculas() {
    // The alias keeps the column readable as dsNome despite the UPPER.
    return QStringLiteral("SELECT UPPER(dsNome) AS dsNome FROM Senha {NOLOCK} ORDER BY UPPER(dsNome)");
}

QStringList nomesGravadosDoUsuario(db::Conexao& conexao, const QString& tabela, const QString& usuario) {
    const QString procurado = codigoParaComparar(usuario);
    QStringList nomes;
    // Without this return, a blank typed name would match a stored name made only of blanks.
    if (procurado.isEmpty()) return nomes;
    db::Query q(conexao);
    // The table name is spliced in as text, since a table name cannot be a bound parameter;
    // callers here pass the fixed names of the two tables.
    q.setSQL(QStringLiteral("SELECT DISTINCT dsNome FROM ") + tabela + QStringLiteral(" {NOLOCK} WHERE dsNome IS NOT NULL"));
    q.open();
    for (; !q.eof(); q.next()) {
        const QString nome = q.campo(QStringLiteral("dsNome")).asString();
        // contains compares case-sensitively, so "Ana" and "ANA" are both kept and only an exact
        // repeat is dropped.
        if (codigoParaComparar(nome) == procurado && !nomes.contains(nome)) nomes << nome;
    }
    q.close();
    return nomes;
}

QString emNomesGravados(const QString& coluna, const QString& prefixo, const QStringList& nomes) {
    // An empty IN list is not portable SQL; this condition keeps the statement valid and matches
    // no row.
    if (nomes.isEmpty()) return QStringLiteral("1 = 0");
    QString sql = coluna + QStringLiteral(" IN (");
    // Two names with prefix SENHA give "S.dsNome IN (:SENHA0, :SENHA1)"; vincularNomesGravados
    // must get the same prefix and list, as it numbers from 0 in the same way.
    for (qsizetype i = 0; i < nomes.size(); ++i)
        sql += (i ? QStringLiteral(", :") : QStringLiteral(":")) + prefixo + QString::number(i);
    return sql + QLatin1Char(')');
}

void vincularNomesGravados(db::Query& q, const QString& prefixo, const QStringList& nomes) {
    for (qsizetype i = 0; i < nomes.size(); ++i) q.param(prefixo + QString::number(i), nomes.at(i));
}

bool formaPagamentoCabeNaPrevenda(int tipoPagamento, int formaDaPrevenda, bool outrasFormas) {
    // Type 7 changes sides with outrasFormas: without it 7 fits store credit but not cheque, with
    // it cheque but not store credit.
    switch (tipoPagamento) {
    case pgCartao:
        return contem({2, 3, 6, 13}, formaDaPrevenda);
    case pgCrediario:
        return outrasFormas ? contem({1, 5, 9, 10, 11, 14}, formaDaPrevenda)
                                : contem({1, 5, 7, 11, 14}, formaDaPrevenda);
    case pgCheque:
        return outrasFormas ? contem({4, 7, 12}, formaDaPrevenda) : contem({4, 12}, formaDaPrevenda);
    default:
        return true;
    }
}

bool permitirFormaPagamentoPrevenda(int tipoPagamento, const TContextoPagamentoPrevenda& c) {
    const TPrevenda* prevenda = c.primeiraPrevenda;
    // The null test comes first because the later operands dereference the pre-sale.
    if (!prevenda || c.selecaoComandaExiste || prevenda->_isComanda || prevenda->_isOrcamento) return true;
    if (formaPagamentoCabeNaPrevenda(tipoPagamento, prevenda->_formaDePagamento, c.outrasFormasDaPrevenda))
        return true;
    // With no table given, the question goes straight to the supervisor.
    if (c.permissoes && c.permissoes->possuiPermissao(permissao::FORMA_PAGAMENTO_PREVENDA, QStringLiteral("V")))
        return true;
    // A std::exception from the dialog counts as a refusal; exceptions of other types still reach
    // the caller.
    try {
        int cdFuncionario = 0;
        return TfrmVerificarPermissao::liberar(c.pai, permissao::FORMA_PAGAMENTO_PREVENDA, QStringLiteral("V"),
                                               QStringLiteral("Alterar forma pagamento pré-venda"),
                                               c.nomeUsuarioLogado, cdFuncionario);
    } catch (const std::exception&) {
        return false;
    }
}
