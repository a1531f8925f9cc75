/*
 * Reads a customer with its address, document and contract into one record, stores it as new or
 * altered, deletes it, and checks what is typed in single fields. Reading also keeps a snapshot of
 * the stored rows in `lido`; an alteration writes only where that snapshot still holds, so a
 * change made by another till refuses the save. One list of columns per table feeds the insert,
 * the guarded update and the comparison of addresses. Inclusion, alteration and deletion each run
 * either in a plain transaction or through incluirUmaVez, which stores an operation key together
 * with the rows so that a COMMIT without answer can be looked up.
 */
#include "customers/CadastroCliente.h"

#include "core/ClienteNaGravacao.h"
#include "core/DAOEndereco.h"
#include "core/EscritaEmDuvida.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "core/NumeracaoMaxMaisUm.h"
#include "customers/ConsultaClientes.h"
#include "platform/Excecao.h"
#include "platform/db/EscritaNaLinhaLida.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Only the first ten characters count, so "05/03/2024 14:30:00" reads as 5 March 2024. Empty or
// malformed text gives an invalid QDate, which diaOuNulo turns into NULL on the way back to the
// database.
QDate lerData(const QString& texto) { return QDate::fromString(texto.left(10), QStringLiteral("dd/MM/yyyy")); }

// Text that is not a whole number, or does not fit an int, becomes 0: " 12 " gives 12, "12a" and
// "" give 0. A caller that must tell an empty column from a stored 0 has to look at the text
// first, as clienteDaLinha does with the contract's status.
int lerInteiro(const QString& texto) {
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

double lerDecimal(const QString& texto) { return textoParaFloat(texto); }

// 1/0 flags, also the "S"/"N" some rows of other programs hold.
bool lerFlag(const QString& texto) {
    // Trimmed and upper-cased first, so "s " still counts as set; any other text, the empty one
    // included, is false.
    const QString t = texto.trimmed().toUpper();
    return t == QLatin1String("1") || t == QLatin1String("S");
}

QString sn(bool v) { return v ? QStringLiteral("S") : QStringLiteral("N"); }


void texto(db::Query& q, const QString& nome, const QString& t) { q.param(nome, t); }

// Every column of each of the customer's rows of `tabela` as the engine
// gives it, by lower-case name; the addresses the main one first (the one the
// form shows, by the shared order).
std::vector<TLidoCliente::Linha> linhasGravadas(db::Query& q, const char* tabela, int cd) {
    // Only the addresses need an order: the first row becomes the one the alteration is guarded
    // by, and it has to be the one the form shows.
    const bool enderecos = qstrcmp(tabela, "Endereco") == 0;
    // The table name goes into the text of the statement because a name cannot be a bound
    // parameter; callers pass fixed table names, never typed text.
    q.setSQL(QStringLiteral("Select X.* From %1 X {NOLOCK} Where X.cdPessoa = :CODIGO").arg(QLatin1String(tabela)) +
             (enderecos ? QStringLiteral(" Order By ") + TDAOEndereco::ordemEnderecoPrincipal(QStringLiteral("X"))
                        : QString()));
    q.param(QStringLiteral("CODIGO"), cd);
    q.open();
    std::vector<TLidoCliente::Linha> linhas;
    for (; !q.eof(); q.next()) {
        // The reference stays valid for this pass only: the next emplace_back may move the
        // vector's elements.
        TLidoCliente::Linha& linha = linhas.emplace_back();
        // Lower-cased keys make the snapshot independent of the case an engine reports. Whoever
        // looks a column up must lower-case its name too, as escreverComoLido does.
        for (int i = 0; i < q.quantidadeDeCampos(); ++i) linha.insert(q.nomeDoCampo(i).toLower(), q.campo(i).valor());
    }
    q.close();
    return linhas;
}

// The first of them; empty when there is no row.
std::optional<TLidoCliente::Linha> linhaGravada(db::Query& q, const char* tabela, int cd) {
    std::vector<TLidoCliente::Linha> linhas = linhasGravadas(q, tabela, cd);
    if (linhas.empty()) return std::nullopt;
    return std::move(linhas.front());
}

// Declared ahead for lerGravado. The definition further down, in a reopened unnamed namespace of
// this same source, is this same function.
QStringList colunasDoEndereco();

// Takes the snapshot an alteration is checked against. A missing Pessoa or Cliente row becomes an
// empty map, a missing address or document row an empty optional; exigirLido and escreverAlteracao
// tell the cases apart by that. Both document tables are read whatever the customer's kind,
// because an alteration that changes the kind must delete the other row exactly as it was read.
TLidoCliente lerGravado(db::Conexao& conexao, int cd) {
    db::Query q(conexao);
    TLidoCliente r;
    r.lido = true;
    r.cdPessoa = cd;
    r.pessoa = linhaGravada(q, "Pessoa", cd).value_or(TLidoCliente::Linha{});
    r.cliente = linhaGravada(q, "Cliente", cd).value_or(TLidoCliente::Linha{});
    const std::vector<TLidoCliente::Linha> enderecos = linhasGravadas(q, "Endereco", cd);
    if (!enderecos.empty()) {
        r.endereco = enderecos.front();
        // A NULL and an empty text are the same to the write's guard.
        const auto texto = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
        // Counts the addresses that equal the main one in every column the register writes, the
        // main one itself included, so the count is at least 1. The guarded update finds rows by
        // customer code and read values alone, so it hits all identical addresses at once: with
        // two equal rows it must expect 2, or it would refuse a save nobody disturbed.
        for (const TLidoCliente::Linha& e : enderecos) {
            bool igual = true;
            for (const QString& coluna : colunasDoEndereco())
                igual = igual && texto(e.value(coluna)) == texto(r.endereco->value(coluna));
            r.enderecosIguais += igual ? 1 : 0;
        }
    }
    r.fisica = linhaGravada(q, "P_Fisica", cd);
    r.juridica = linhaGravada(q, "P_Juridica", cd);
    return r;
}

} // namespace

// --- reading ---------------------------------------------------------------------------------

TRegistroCliente clienteDaLinha(db::Conexao& conexao, const TLinhaCliente& daLista, bool contratos) {
    TRegistroCliente c;
    c.cdPessoa = lerInteiro(daLista.valor(QStringLiteral("Codigo")));
    // What an alteration rests on, read before what the form shows: a change
    // in between refuses the alteration instead of being overwritten.
    c.lido = lerGravado(conexao, c.cdPessoa);
    // The list's row may be old, so the customer is read again and `daLista` serves only when no
    // fresh row comes back. If the customer was already gone at the snapshot, the form can still
    // show the list's values, but exigirLido refuses to store them.
    const std::optional<TLinhaCliente> agora = linhaDoCliente(conexao, c.cdPessoa, contratos);
    const TLinhaCliente& l = agora ? *agora : daLista;
    c.nome = l.valor(QStringLiteral("Cliente"));
    // Anything but "F" counts as a company, an empty column included, and this decides which
    // document table is read below. The active mark works the other way round: only "S" sets it.
    c.juridica = l.valor(QStringLiteral("Existir")).toUpper() != QLatin1String("F");
    c.ativo = l.valor(QStringLiteral("DsAtivo")).toUpper() == QLatin1String("S");
    c.dtCadastro = lerData(l.valor(QStringLiteral("DtCadastro")));
    c.formaRecebimento = l.valor(QStringLiteral("dsTipoRecebimento"));
    c.memo = l.valor(QStringLiteral("dsMemo"));
    c.homePage = l.valor(QStringLiteral("dsHomePage"));
    c.email = l.valor(QStringLiteral("dsEmail"));
    c.emailNFe = l.valor(QStringLiteral("dsEmailNfe"));
    c.comissao = lerDecimal(l.valor(QStringLiteral("ComissaoCliente")));
    c.naoContribuinte = lerFlag(l.valor(QStringLiteral("dsIndIEDest")));
    c.cdTipo = lerInteiro(l.valor(QStringLiteral("TipCli")));
    c.regraVencimento = l.valor(QStringLiteral("DsPublicoPrivado"));
    c.diaVencimento = lerInteiro(l.valor(QStringLiteral("nrDiaVenc")));
    c.diaVencimento2 = lerInteiro(l.valor(QStringLiteral("nrDiaVenc2")));
    // Read as an exact decimal and not through a double, since the limit is later bound and
    // compared as Currency. Text that is no number gives zero.
    c.limiteCredito = valorDoTexto(l.valor(QStringLiteral("Limite_Credito")));
    c.cdRegiao = lerInteiro(l.valor(QStringLiteral("cdRegiao")));
    c.cdVendedor = lerInteiro(l.valor(QStringLiteral("cdPessoa_1")));
    c.restricao = l.valor(QStringLiteral("dsRestricao")).toUpper() == QLatin1String("S");
    c.motivo = l.valor(QStringLiteral("dsMotivo"));
    c.atacado = l.valor(QStringLiteral("dsAtacado")).toUpper() == QLatin1String("S");
    c.somenteAVista = l.valor(QStringLiteral("dsVista")).toUpper() == QLatin1String("S");
    c.localizacao = l.valor(QStringLiteral("dsLocalizacao"));
    c.observacaoPrevenda = l.valor(QStringLiteral("dsPreVenda"));
    c.descontoVista = lerDecimal(l.valor(QStringLiteral("vlDescVista")));
    c.descontoPrazo = lerDecimal(l.valor(QStringLiteral("vlDescPrazo")));
    c.nrCartao = l.valor(QStringLiteral("nrCartao"));
    c.isento = lerFlag(l.valor(QStringLiteral("dsIsento")));
    // Kept as text so that an empty code can go back as NULL; converted to a number here it would
    // become 0.
    c.cdMatriz = l.valor(QStringLiteral("cdMatriz"));
    c.faturaUnica = lerFlag(l.valor(QStringLiteral("dsFaturaUnica")));
    c.naoEmiteBoleto = lerFlag(l.valor(QStringLiteral("naoEmiteBoleto")));
    // Deletion is allowed unless the column says "N"; an empty column allows it.
    c.podeExcluir = l.valor(QStringLiteral("Excluir")).toUpper() != QLatin1String("N");
    c.logradouro = l.valor(QStringLiteral("Endereco"));
    c.numero = l.valor(QStringLiteral("nrNumero"));
    c.complemento = l.valor(QStringLiteral("Complemento"));
    c.bairro = l.valor(QStringLiteral("Bairro"));
    // Reduced to digits, the same form colunasEndereco stores.
    c.cep = retornarSomenteNumeros(l.valor(QStringLiteral("CEP")));
    c.cidade = l.valor(QStringLiteral("Cidade"));
    c.uf = l.valor(QStringLiteral("Estado"));
    // Without `contratos` the optional stays empty, and that emptiness is what keeps a later save
    // away from the contract columns.
    if (contratos) {
        TContratoCliente k;
        k.numero = l.valor(QStringLiteral("Nr_Contrato"));
        k.inicio = lerData(l.valor(QStringLiteral("dtInicio")));
        k.fim = lerData(l.valor(QStringLiteral("dtFim")));
        k.visitas = lerInteiro(l.valor(QStringLiteral("nrVisitas")));
        const QString st = l.valor(QStringLiteral("tpStatus"));
        // An empty status becomes -1, because lerInteiro would give 0 and an empty column would
        // look like a stored 0.
        k.status = st.isEmpty() ? -1 : lerInteiro(st);
        k.equipamentos = l.valor(QStringLiteral("dsEquipamentos"));
        k.ramais = lerInteiro(l.valor(QStringLiteral("nrRamais")));
        k.outros = l.valor(QStringLiteral("dsOutros"));
        k.cdTecnico = lerInteiro(l.valor(QStringLiteral("cdTecnico")));
        k.nrObjeto = lerInteiro(l.valor(QStringLiteral("nrObjeto")));
        c.contrato = k;
    }

    db::Query q(conexao);
    // The municipality of the address shown: the main one.
    q.setSQL(QStringLiteral("Select E.cdMunicipio, E.dsCEP From Endereco E {NOLOCK} Where E.cdPessoa = :CODIGO "
                            "Order By ") +
             TDAOEndereco::ordemEnderecoPrincipal(QStringLiteral("E")));
    q.param(QStringLiteral("CODIGO"), c.cdPessoa);
    q.open();
    // Only the first row counts. The order is the one lerGravado uses, so the municipality is
    // taken from the address chosen in the same way as the guarded one.
    if (!q.eof()) c.cdMunicipio = q.campo(QStringLiteral("cdMunicipio")).asString().trimmed();
    q.close();
    q.setSQL(QStringLiteral("Select dsInscricaoMunicipal From Cliente {NOLOCK} Where cdPessoa = :CODIGO"));
    q.param(QStringLiteral("CODIGO"), c.cdPessoa);
    q.open();
    if (!q.eof()) c.inscricaoMunicipal = q.campo(0).asString().trimmed();
    q.close();
    // Only the fields of the customer's own kind are filled; those of the other kind, and all of
    // them when the document row is missing, keep their initial values.
    if (c.juridica) {
        q.setSQL(QStringLiteral("Select CGC, dsInscricaoEstadual, nmRazao, nmContato, dsTelefContato, dsRamalContato "
                                "From P_Juridica {NOLOCK} Where cdPessoa = :CODIGO"));
        q.param(QStringLiteral("CODIGO"), c.cdPessoa);
        q.open();
        if (!q.eof()) {
            c.cnpj = q.campo(QStringLiteral("CGC")).asString().trimmed();
            c.inscricaoEstadual = q.campo(QStringLiteral("dsInscricaoEstadual")).asString().trimmed();
            c.razaoSocial = q.campo(QStringLiteral("nmRazao")).asString().trimmed();
            c.contato = q.campo(QStringLiteral("nmContato")).asString().trimmed();
            c.telefoneContato = q.campo(QStringLiteral("dsTelefContato")).asString().trimmed();
            c.ramalContato = q.campo(QStringLiteral("dsRamalContato")).asString().trimmed();
        }
    } else {
        q.setSQL(QStringLiteral("Select dsCPF, dsIdentidade, dtNascimento, dsNaturalidade, dsInscricaoEstadual "
                                "From P_Fisica {NOLOCK} Where cdPessoa = :CODIGO"));
        q.param(QStringLiteral("CODIGO"), c.cdPessoa);
        q.open();
        if (!q.eof()) {
            c.cpf = q.campo(QStringLiteral("dsCPF")).asString().trimmed();
            c.identidade = q.campo(QStringLiteral("dsIdentidade")).asString().trimmed();
            c.nascimento = q.campo(QStringLiteral("dtNascimento")).asDate();
            c.apelido = q.campo(QStringLiteral("dsNaturalidade")).asString().trimmed();
            c.inscricaoProdutor = q.campo(QStringLiteral("dsInscricaoEstadual")).asString().trimmed();
        }
    }
    return c;
}

// The highest code plus one, or 1 for an empty table: Max over no rows still returns a row,
// holding NULL, hence the isNull test. Nothing is locked or reserved, so the number is only a
// forecast; an inclusion takes its real code inside its own transaction, under the numbering lock.
int proximoCodigoCliente(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select Max(cdPessoa) as UtCodigo From Pessoa {NOLOCK}"));
    q.open();
    return q.eof() || q.campo(0).isNull() ? 1 : q.campo(0).asInteger() + 1;
}

// --- checks --------------------------------------------------------------------------------------

QString conferirDocumento(bool juridica, const QString& numero) {
    // An empty answer means the number is accepted, and a blank number is accepted as well;
    // otherwise the answer is the message to show. The caller passes the kind, which fixes the
    // length: 14 digits for a company, 11 for a person.
    const QString digitos = numero.trimmed();
    if (digitos.isEmpty()) return {};
    const int tamanho = juridica ? 14 : 11;
    const QString mensagem = juridica ? QStringLiteral("CNPJ invalido redigite ou deixe em branco!")
                                      : QStringLiteral("CPF inválido redigite ou deixe em branco!");
    // The length alone is not enough: a CPF typed with its punctuation also has 14 characters and
    // would pass as a CNPJ by size. Comparing the text with its own digits catches it.
    if (digitos.size() != tamanho || retornarSomenteNumeros(digitos) != digitos) return mensagem;
    // The check digits are worked out again from the first 12 or 9 digits, and the last two
    // characters of the result are compared with the last two typed.
    const QString calculado = calcularDigitosCpfCnpj(digitos.left(tamanho - 2));
    return calculado.right(2) == digitos.right(2) ? QString() : mensagem;
}

// Gives "code - name" of the lowest-coded other customer with the same document, or empty text
// when there is none. A number without digits matches nobody, so any number of customers may go
// without one. `cdPessoa` is left out of the search; an inclusion passes 0, having no row of its
// own yet. Only rows with Ser 'C' count, the value an inclusion writes.
QString outroClienteComDocumento(db::Conexao& conexao, int cdPessoa, bool juridica, const QString& numero) {
    if (retornarSomenteNumeros(numero).isEmpty()) return {};
    db::Query q(conexao);
    // The stored document compared by its digits: another program may keep it
    // with its punctuation.
    q.setSQL(juridica ? QStringLiteral("Select P.cdPessoa, P.nmPessoa From Pessoa P {NOLOCK} Inner Join P_Juridica J "
                                       "{NOLOCK} On P.cdPessoa = J.cdPessoa Where P.cdPessoa <> :PESSOA and ") +
                            digitosDaColuna(QStringLiteral("J.CGC")) +
                            QStringLiteral(" = :DOCUMENTO and UPPER(RTRIM(P.Ser)) = 'C' Order By P.cdPessoa")
                      : QStringLiteral("Select P.cdPessoa, P.nmPessoa From Pessoa P {NOLOCK} Inner Join P_Fisica F "
                                       "{NOLOCK} On P.cdPessoa = F.cdPessoa Where P.cdPessoa <> :PESSOA and ") +
                            digitosDaColuna(QStringLiteral("F.dsCPF")) +
                            QStringLiteral(" = :DOCUMENTO and UPPER(RTRIM(P.Ser)) = 'C' Order By P.cdPessoa"));
    q.param(QStringLiteral("PESSOA"), cdPessoa);
    q.param(QStringLiteral("DOCUMENTO"), retornarSomenteNumeros(numero).trimmed());
    q.open();
    if (q.eof()) return {};
    return q.campo(0).asString() + QStringLiteral(" - ") + q.campo(1).asString().trimmed();
}

// `outro` is the text outroClienteComDocumento returns. This is a question the operator may answer
// with yes, unlike mensagemDocumentoDeOutroCaixa below, which goes with a refused save.
QString perguntaDocumentoDuplicado(bool juridica, const QString& outro) {
    return (juridica ? QStringLiteral("Este CNPJ já está cadastrado com o\r\nCLIENTE --> ")
                     : QStringLiteral("Este CPF já está cadastrado com o\r\nCLIENTE --> ")) +
           outro + QStringLiteral("\r\n\r\n") +
           QStringLiteral("CNPJs ou CPFs iguais podem gerar erro (s) no SPED Fiscal e Contribuições.") +
           QStringLiteral("\r\n\r\n") + QStringLiteral("Deseja salvar mesmo correndo risco futuro?");
}

// Goes into the Excecao thrown when `documentoSemOutro` is set and the search inside the
// transaction does find another customer. The operator was not asked about that one, so the whole
// save is undone and has to be repeated.
QString mensagemDocumentoDeOutroCaixa(bool juridica, const QString& outro) {
    return (juridica ? QStringLiteral("Outro caixa cadastrou este CNPJ com o cliente ")
                     : QStringLiteral("Outro caixa cadastrou este CPF com o cliente ")) +
           outro + QStringLiteral(" enquanto este era digitado; nada foi gravado. Salve de novo para decidir.");
}

// --- store -------------------------------------------------------------------------------------

namespace {

// A column a write of the register sets, with its value; `dia`: a date,
// stored as the day (guarded by the day read, whatever time it holds).
struct ColunaGravada {
    ColunaGravada(const char* n, QVariant v, bool d = false) : nome(n), valor(std::move(v)), dia(d) {}
    // An amount, bound and guarded on its exact decimal.
    ColunaGravada(const char* n, Currency m) : nome(n), moeda(m) {}
    // Only the pointer is kept, so the name must outlive the entry; string literals do.
    const char* nome;
    QVariant valor;
    bool dia = false;
    // When set, it stands in place of `valor`, which stays null. Both writers test it first,
    // before `dia` and the plain value; a test in another order would bind the null.
    std::optional<Currency> moeda;
};
using Colunas = std::vector<ColunaGravada>;

// A null QVariant for an invalid date, so that an empty date box is stored as NULL.
QVariant diaOuNulo(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// The same list serves the insert of a new customer and the guarded update of an existing one. A
// column added here is therefore written by both, and its name must exist in the table, because
// the update looks up the value read under that name. The alteration date and the user come from
// `carimbo`, not from the record.
Colunas colunasPessoa(const TRegistroCliente& c, const TCarimboCadastro& carimbo) {
    return {{"nmPessoa", c.nome},
            {"dtCadastro", diaOuNulo(c.dtCadastro), true},
            {"dsTipoRecebimento", c.formaRecebimento},
            {"dsAtivo", sn(c.ativo)},
            {"existir", c.juridica ? QStringLiteral("J") : QStringLiteral("F")},
            {"dsMemo", c.memo},
            {"dsHomePage", c.homePage},
            {"dsEmail", c.email},
            {"dsEmailNfe", c.emailNFe},
            {"dtAlteracao", diaOuNulo(carimbo.dataNegocio), true},
            {"dsUsuario", QString::number(lerInteiro(carimbo.usuario))},
            {"vlComissao", c.comissao},
            {"dsIndIEDest", c.naoContribuinte ? 1 : 0}};
}

Colunas colunasCliente(const TRegistroCliente& c) {
    // The credit limit is rounded to the cent before it is bound, and a blank head-office code
    // goes in as NULL. Flags do not share one form: some columns take "S" or "N", some the numbers
    // 1 or 0, and dsIsento the text "1" or "0". Keep each column's form when changing this list.
    Colunas r = {{"cdCodigo", c.cdTipo},
                 {"dsPublicoPrivado", c.regraVencimento},
                 {"dsLimCredito", c.limiteCredito.arredondada(2)},
                 {"nrDiaVenc", c.diaVencimento},
                 {"nrDiaVenc2", c.diaVencimento2},
                 {"cdRegiao", c.cdRegiao},
                 {"cdPessoa_1", c.cdVendedor},
                 {"dsMotivo", c.motivo},
                 {"dsLocalizacao", c.localizacao},
                 {"dsPreVenda", c.observacaoPrevenda},
                 {"dsAtacado", sn(c.atacado)},
                 {"dsRestricao", sn(c.restricao)},
                 {"DSVISTA", sn(c.somenteAVista)},
                 {"vlDescVista", c.descontoVista},
                 {"vlDescPrazo", c.descontoPrazo},
                 {"nrCartao", c.nrCartao},
                 {"dsInscricaoMunicipal", c.inscricaoMunicipal.trimmed()},
                 {"dsIsento", c.isento ? QStringLiteral("1") : QStringLiteral("0")},
                 {"dsIndIEDest", c.naoContribuinte ? 1 : 0},
                 {"dsFaturaUnica", c.faturaUnica ? 1 : 0},
                 {"naoEmiteBoleto", c.naoEmiteBoleto ? 1 : 0},
                 {"cdMatriz", c.cdMatriz.trimmed().isEmpty() ? QVariant() : QVariant(lerInteiro(c.cdMatriz))}};
    // When the record carries no contract, these columns are not named in the statement at all, so
    // an alteration made without contracts leaves the stored ones as they are instead of blanking
    // them.
    if (c.contrato) {
        const TContratoCliente& k = *c.contrato;
        r.insert(r.end(), {{"dsContrato", k.numero},
                           {"dtInicio", diaOuNulo(k.inicio), true},
                           {"dtFim", diaOuNulo(k.fim), true},
                           {"nrVisitas", k.visitas},
                           {"tpStatus", k.status},
                           {"dsEquipamentos", k.equipamentos},
                           {"nrRamais", k.ramais},
                           {"dsOutros", k.outros},
                           {"cdTecnico", k.cdTecnico},
                           {"nrObjeto", k.nrObjeto}});
    }
    return r;
}

Colunas colunasEndereco(const TRegistroCliente& c) {
    // The street is cut to 40 characters and the CEP reduced to digits before they are bound.
    // These names also decide, through colunasDoEndereco, which addresses lerGravado counts as
    // identical, so a column added here joins that comparison too.
    return {{"nmLogradouro", c.logradouro.left(40)},  {"dsComplemento", c.complemento},
            {"dsCEP", retornarSomenteNumeros(c.cep)}, {"dsBairro", c.bairro},
            {"dsCidade", c.cidade},                   {"cdMunicipio", c.cdMunicipio},
            {"dsUF", c.uf},                           {"nrNumero", c.numero}};
}

// The lower-case names of the address columns the register writes.
QStringList colunasDoEndereco() {
    // The names are taken from the write's own list, filled from an empty record whose values are
    // ignored, so the comparison and the update cannot drift apart.
    QStringList r;
    for (const ColunaGravada& k : colunasEndereco(TRegistroCliente{})) r << QString::fromLatin1(k.nome).toLower();
    return r;
}

// The document row of the record's kind (P_Juridica or P_Fisica).
Colunas colunasDocumento(const TRegistroCliente& c, bool juridica) {
    // Both tables have a dsInscricaoEstadual, filled from different fields: the company's state
    // registration here, the producer's registration for a person. apagarDocumentoComoLido uses
    // the same lists for their names and date marks.
    if (juridica)
        return {{"CGC", c.cnpj.trimmed()},          {"dsInscricaoEstadual", c.inscricaoEstadual.trimmed()},
                {"nmRazao", c.razaoSocial},         {"nmContato", c.contato},
                {"dsTelefContato", c.telefoneContato}, {"dsRamalContato", c.ramalContato}};
    return {{"dsCPF", c.cpf.trimmed()},
            {"dsIdentidade", c.identidade},
            {"dtNascimento", diaOuNulo(c.nascimento), true},
            {"dsNaturalidade", c.apelido},
            {"dsInscricaoEstadual", c.inscricaoProdutor.trimmed()}};
}

const char* tabelaDocumento(bool juridica) { return juridica ? "P_Juridica" : "P_Fisica"; }

// Insert Into `tabela` (cdPessoa, `fixas`..., the columns) with the fixed
// values `valoresFixos` (SQL) after the code.
void inserir(db::Query& q, const char* tabela, int cd, const Colunas& colunas, const QStringList& fixas = {},
             const QStringList& valoresFixos = {}) {
    // `nomes` and `valores` are built in step, so `fixas` and `valoresFixos` must have the same
    // length and order. Fixed values go in as SQL and may name the code's parameter again: for the
    // address the statement becomes "Insert Into Endereco (cdPessoa, cdEndereco, nmLogradouro,
    // ...) Values (:CODIGO, :CODIGO, :V0, ...)", which gives the address the customer's own code.
    QStringList nomes{QStringLiteral("cdPessoa")};
    QStringList valores{QStringLiteral(":CODIGO")};
    nomes << fixas;
    valores << valoresFixos;
    for (std::size_t i = 0; i < colunas.size(); ++i) {
        nomes << QString::fromLatin1(colunas[i].nome);
        valores << QStringLiteral(":V%1").arg(i);
    }
    q.setSQL(QStringLiteral("Insert Into %1 (").arg(QLatin1String(tabela)) + nomes.join(QStringLiteral(", ")) +
             QStringLiteral(") Values (") + valores.join(QStringLiteral(", ")) + QLatin1Char(')'));
    q.param(QStringLiteral("CODIGO"), cd);
    for (std::size_t i = 0; i < colunas.size(); ++i) {
        const QString nome = QStringLiteral("V%1").arg(i);
        // The parameter number is the column's position in the list, the same numbering the loop
        // above put into the text; both loops must run over the same list unchanged.
        if (colunas[i].moeda) q.param(nome, *colunas[i].moeda);
        else if (colunas[i].dia) q.param(nome, colunas[i].valor.toDate());
        else q.param(nome, colunas[i].valor);
    }
    q.execSQL();
}

// The customer's row of `tabela` written where each column still holds what
// was read (`lido`, by lower-case name): one row, else Excecao and the
// caller's transaction stores nothing.
void escreverComoLido(db::Query& q, const char* tabela, int cd, const Colunas& colunas, const TLidoCliente::Linha& lido,
                      int linhas = 1) {
    db::EscritaNaLinhaLida escrita(QString::fromLatin1(tabela), QStringLiteral("cdPessoa = :CODIGO"));
    escrita.param(QStringLiteral("CODIGO"), cd);
    for (const ColunaGravada& k : colunas) {
        const QString nome = QString::fromLatin1(k.nome);
        // A column the snapshot does not hold gives a null QVariant and is then guarded as if NULL
        // had been read.
        const QVariant valorLido = lido.value(nome.toLower());
        // The value read is converted to the type of the new one, amount to Currency and date to
        // day, so that like is compared with like. A raw date with a time of day would otherwise
        // be compared with a plain day.
        if (k.moeda) escrita.definir(nome, *k.moeda, db::Campo(valorLido, q.conexao().motor()).asCurrency());
        else if (k.dia) escrita.definir(nome, k.valor.toDate(), db::Campo(valorLido, q.conexao().motor()).asDate());
        else escrita.definir(nome, k.valor, valorLido);
    }
    // `linhas` is the number of rows the update must touch: 1 except for the address, where
    // identical rows are written together.
    escrita.executar(q, mensagemClienteMudou(cd), linhas);
}

// A row of the customer missing at the read is inserted only while still
// missing.
void inserirSeAindaFalta(db::Query& q, const char* tabela, int cd, const Colunas& colunas,
                         const QStringList& fixas = {}, const QStringList& valoresFixos = {}) {
    // Looks again inside the caller's transaction. A row that appeared since the snapshot belongs
    // to another till, and inserting beside it would duplicate the customer's data, so the save is
    // refused.
    q.setSQL(QStringLiteral("Select Count(*) From %1 Where cdPessoa = :CODIGO").arg(QLatin1String(tabela)));
    q.param(QStringLiteral("CODIGO"), cd);
    q.open();
    const int existentes = q.campo(0).asInteger();
    q.close();
    if (existentes != 0) throw Excecao(mensagemClienteMudou(cd));
    inserir(q, tabela, cd, colunas, fixas, valoresFixos);
}

// The row written as the record has it: where it was read, as it was read;
// where it was missing, only while still missing.
void gravarComoLido(db::Query& q, const char* tabela, int cd, const Colunas& colunas,
                    const std::optional<TLidoCliente::Linha>& lido, const QStringList& fixas = {},
                    const QStringList& valoresFixos = {}, int linhas = 1) {
    // The choice rests on the snapshot and not on what the table holds now. A row that was read
    // and has since been deleted goes to the guarded update, finds nothing to match and is
    // refused; choosing by the present state would quietly insert it again.
    if (lido) escreverComoLido(q, tabela, cd, colunas, *lido, linhas);
    else inserirSeAindaFalta(q, tabela, cd, colunas, fixas, valoresFixos);
}

// The document row of the kind the customer no longer is: deleted only as
// it was read (checked by writing its own values back where they still
// hold), and where none was read, only while there is none.
void apagarDocumentoComoLido(db::Query& q, bool juridica, int cd, const std::optional<TLidoCliente::Linha>& lido) {
    const char* tabela = tabelaDocumento(juridica);
    if (lido) {
        // The empty record supplies only the column names and the date marks; the loop then
        // replaces each value with the one read. The update that follows changes nothing, but
        // succeeds only while the row still holds those values, which makes it the check before
        // the delete.
        TRegistroCliente comoLido;
        Colunas colunas = colunasDocumento(comoLido, juridica);
        for (ColunaGravada& k : colunas) {
            const QVariant v = lido->value(QString::fromLatin1(k.nome).toLower());
            // A date is reduced to its day, as escreverComoLido does on the guard's side, and a
            // NULL one stays NULL.
            k.valor = k.dia ? diaOuNulo(db::Campo(v, q.conexao().motor()).asDate()) : v;
        }
        escreverComoLido(q, tabela, cd, colunas, *lido);
    }
    q.setSQL(QStringLiteral("Delete From %1 Where cdPessoa = :CODIGO").arg(QLatin1String(tabela)));
    q.param(QStringLiteral("CODIGO"), cd);
    // Exactly one row must go when one was read, and none otherwise. In the usual save the kind
    // has not changed, there was no row and 0 is right; if another till has added one since, the
    // count is 1 and the exception undoes the delete along with the rest.
    if (q.execSQL() != (lido ? 1 : 0)) throw Excecao(mensagemClienteMudou(cd));
}

} // namespace

namespace {

// The rows of a new customer, in the open transaction; `registrar`, when
// given, is called with the code before them.
int inserirLinhasDoCliente(db::Conexao& conexao, const TRegistroCliente& c, const TCarimboCadastro& carimbo,
                           const RegistrarInclusao& registrar) {
    // A blank telephone stores no row and needs no number, so the Telefone numbering is left
    // unlocked for other tills.
    const bool comTelefone = !c.telefone.trimmed().isEmpty();
    db::Query q(conexao);
    // New codes are the highest plus one, so the lock must be held before the highest is read; two
    // tills would otherwise compute the same code. Both numberings are asked for in one call at
    // the start, although the telephone's number is read only near the end.
    bloquearNumeracoes(q, comTelefone ? QStringList{QStringLiteral("Pessoa"), QStringLiteral("Telefone")}
                                      : QStringList{QStringLiteral("Pessoa")});
    const int cd = proximoMaxMaisUm(q, QStringLiteral("Pessoa"), QStringLiteral("cdPessoa"));
    // The key's row carries the code as its reference, so it cannot be written before the code is
    // known; it is still written ahead of the customer's own rows. The plain inserirCliente passes
    // no function and leaves no key.
    if (registrar) registrar(cd);
    // Another till's inclusion ends before the lock above is taken: what it
    // stored is seen now (after the key, so that a retry of an inclusion
    // that took is told as stored, not as another till's).
    if (c.documentoSemOutro) {
        const QString outro = outroClienteComDocumento(conexao, 0, c.juridica, c.juridica ? c.cnpj : c.cpf);
        if (!outro.isEmpty()) throw Excecao(mensagemDocumentoDeOutroCaixa(c.juridica, outro));
    }
    // The fixed 'C' is what outroClienteComDocumento filters on; without it this customer would
    // never be found as the holder of a document.
    inserir(q, "Pessoa", cd, colunasPessoa(c, carimbo), {QStringLiteral("Ser")}, {QStringLiteral("'C'")});
    inserir(q, tabelaDocumento(c.juridica), cd, colunasDocumento(c, c.juridica));
    inserir(q, "Cliente", cd, colunasCliente(c), {QStringLiteral("dsExcluir")}, {QStringLiteral("'S'")});
    inserir(q, "Endereco", cd, colunasEndereco(c), {QStringLiteral("cdEndereco")}, {QStringLiteral(":CODIGO")});

    if (comTelefone) {
        const int ct = proximoMaxMaisUm(q, QStringLiteral("Telefone"), QStringLiteral("cdTelefone"));
        q.setSQL(QStringLiteral("Insert Into Telefone (cdTelefone, cdPessoa, nmTelefone, dsRamal, dsTelefone) "
                                "Values (:CODIGO_TEL, :CODIGO, :TELEFONE, :RAMAL, :TIPO)"));
        q.param(QStringLiteral("CODIGO_TEL"), ct);
        q.param(QStringLiteral("CODIGO"), cd);
        texto(q, QStringLiteral("TELEFONE"), c.telefone.trimmed());
        texto(q, QStringLiteral("RAMAL"), c.ramal);
        texto(q, QStringLiteral("TIPO"), c.tipoTelefone);
        q.execSQL();
    }
    return cd;
}

// The code an inclusion stored under its key names; none when nothing was
// stored under it (the key claimed by a look-up, db::anularOperacaoEmDuvida).
std::optional<int> codigoDaInclusao(db::Conexao& conexao, const db::Operacao& op) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select dsReferencia From OperacaoCaixa Where ") + db::condicaoDaChaveGravada());
    q.param(QStringLiteral("CHAVE"), op.chave);
    q.open();
    // No row means the key is there but stands for no stored write; incluirUmaVez then goes on
    // under a new key.
    if (q.eof()) return std::nullopt;
    return lerInteiro(q.campo(0).asString());
}

} // namespace

// The form without a key: a COMMIT whose answer is lost reaches the caller as an exception, with
// nothing to look it up by. An exception before the commit leaves the transaction unconfirmed and
// nothing is stored.
int inserirCliente(db::Conexao& conexao, const TRegistroCliente& c, const TCarimboCadastro& carimbo) {
    db::Transacao t(conexao);
    const int cd = inserirLinhasDoCliente(conexao, c, carimbo, nullptr);
    t.confirmar();
    return cd;
}

TInclusaoCliente incluirCliente(db::Conexao& conexao, const TRegistroCliente& c, const TCarimboCadastro& carimbo,
                                db::Operacao& operacao) {
    return incluirUmaVez(conexao, operacao, QStringLiteral("CLIENTE"), [&](const RegistrarInclusao& registrar) {
        return inserirLinhasDoCliente(conexao, c, carimbo, registrar);
    });
}

// Runs one write at most once for a given key and says whether it is stored, not stored or in
// doubt. `inserir` must call the function it receives, which writes the key inside the same
// transaction: key and rows are then committed or undone together, so finding the key proves the
// rows. It serves the alteration and the deletion as well as the inclusion.
TInclusaoCliente incluirUmaVez(db::Conexao& conexao, db::Operacao& operacao, const QString& tipo,
                               const std::function<int(const RegistrarInclusao& registrar)>& inserir) {
    using S = TInclusaoCliente::Situacao;
    // The new key is put into the caller's object. Passing the same object again on a retry is
    // what makes an earlier success recognisable; a fresh object would store the record a second
    // time.
    if (operacao.vazia()) operacao = db::novaOperacao(tipo, 0);
    // Set before the write begins, so the time the write takes counts within the look-up's
    // deadline.
    const QDeadlineTimer prazo = db::prazoDaConsulta(conexao);
    TInclusaoCliente r;
    bool anulada = false;
    try {
        db::prepararOperacao(conexao);
        db::Transacao t(conexao);
        const int cd = inserir([&](int codigo) {
            // Set before the key is stored, because this text is what a later look-up returns as
            // the customer's code, and what the branch for a lost COMMIT answer reads below.
            operacao.referencia = QString::number(codigo);
            db::registrarOperacao(conexao, operacao);
        });
        confirmarEscrita(t);
        return {S::Gravada, cd, false};
    } catch (const ErroCommitEmDuvida&) {
        // Only the COMMIT's answer is missing, so the key is looked up. If it is found, the code
        // comes from `referencia`, filled in by this same attempt. The last field stays false
        // here; it is true only when an earlier attempt turns out to have stored the record.
        switch (consultarEscrita(conexao, operacao, prazo)) {
        case db::SituacaoOperacao::Gravada: return {S::Gravada, operacao.referencia.toInt(), false};
        case db::SituacaoOperacao::NaoGravada: return {S::NaoGravada, 0, false};
        case db::SituacaoOperacao::EmDuvida: return {S::EmDuvida, 0, false};
        }
    } catch (const std::exception& e) {
        // An earlier attempt of this record whose answer was lost had taken:
        // it is the inclusion (nothing of this attempt is stored).
        if (!db::operacaoJaGravada(e)) throw;
        // By now the failed attempt's transaction has been left by the exception, so this look-up
        // runs outside it. The code returned is the one stored by the earlier attempt, not the one
        // this attempt had computed.
        if (const std::optional<int> cd = codigoDaInclusao(conexao, operacao)) return {S::Gravada, *cd, true};
        anulada = true;
    }
    if (!anulada) return r;
    // The key was claimed by a look-up whose own answer was lost (told in
    // doubt): nothing is stored under it, nor ever will be. The inclusion
    // goes again, once, under a new key.
    operacao = db::novaOperacao(tipo, 0);
    return incluirUmaVez(conexao, operacao, tipo, inserir);
}

// The order of the nine values must match the codes in campoSped: position 1, the CNPJ, goes with
// "05", position 4, the municipality, with "08". The registration at position 3 depends on the
// customer's kind.
TVetorSped vetorSped(const TRegistroCliente& c) {
    return {c.nome,         c.cnpj,        c.cpf,       c.juridica ? c.inscricaoEstadual : c.inscricaoProdutor,
            c.cdMunicipio,  c.logradouro,  c.numero,    c.complemento,
            c.bairro};
}

QString campoSped(int posicao) {
    // Position 3 has no code, so gravarSped passes over it and a changed registration leaves no
    // history row. A position outside 0 to 8 gives empty text as well.
    static const char* const CAMPOS[] = {"03", "05", "06", "", "08", "10", "11", "12", "13"};
    return posicao >= 0 && posicao < 9 ? QString::fromLatin1(CAMPOS[posicao]) : QString();
}

// Keeps the former value of each changed field, at most one row per customer, day and field looked
// up here. If the street goes from A to B in the morning and from B to C in the afternoon, the
// first save stores A, the second finds that row and leaves it alone, so the day still shows A.
void gravarSped(db::Query& q, int cdPessoa, const TVetorSped& antes, const TVetorSped& depois, const QDate& dia) {
    for (int i = 0; i < 9; ++i) {
        const QString campo = campoSped(i);
        if (campo.isEmpty()) continue;
        // A field that was blank before has no former value worth keeping, so filling it in for
        // the first time writes nothing. The comparison itself is not trimmed: a trailing blank
        // added to a filled field counts as a change.
        if (antes[i] == depois[i] || antes[i].trimmed().isEmpty()) continue;
        q.setSQL(QStringLiteral("Select nrCampo From PESSOA_ALT_SPED {NOLOCK} Where cdPessoa = :CODIGO and "
                                "dtAlteracao = :DATA and nrCampo = :CAMPO"));
        q.param(QStringLiteral("CODIGO"), cdPessoa);
        q.param(QStringLiteral("DATA"), dia);
        q.param(QStringLiteral("CAMPO"), campo);
        q.open();
        const bool existe = !q.eof();
        q.close();
        // The day's first change keeps the value the register had that day.
        if (existe) continue;
        q.setSQL(QStringLiteral("Insert Into PESSOA_ALT_SPED (cdPessoa, dtAlteracao, nrCampo, dsConteudoAnterior) "
                                "Values (:CODIGO, :DATA, :CAMPO, :ANTERIOR)"));
        q.param(QStringLiteral("CODIGO"), cdPessoa);
        q.param(QStringLiteral("DATA"), dia);
        q.param(QStringLiteral("CAMPO"), campo);
        q.param(QStringLiteral("ANTERIOR"), antes[i]);
        q.execSQL();
    }
}

namespace {

// The alteration's writes, in the open transaction.
void escreverAlteracao(db::Conexao& conexao, const TRegistroCliente& c, const TVetorSped& antes,
                       const TCarimboCadastro& carimbo) {
    const TLidoCliente& lido = c.lido;
    db::Query q(conexao);
    // Another till's inclusion or alteration giving a customer this CPF/CNPJ
    // after the form looked: seen under the same lock as the inclusion takes.
    if (c.documentoSemOutro) {
        bloquearNumeracoes(q, {QStringLiteral("Pessoa")});
        const QString outro = outroClienteComDocumento(conexao, c.cdPessoa, c.juridica, c.juridica ? c.cnpj : c.cpf);
        if (!outro.isEmpty()) throw Excecao(mensagemDocumentoDeOutroCaixa(c.juridica, outro));
    }
    // Pessoa is always updated, never inserted: a customer deleted by another till matches no row,
    // and the save ends here before the other tables could get rows for a code that no longer
    // exists.
    escreverComoLido(q, "Pessoa", c.cdPessoa, colunasPessoa(c, carimbo), lido.pessoa);
    // The empty map that stands for a missing Cliente row is turned into an empty optional, so
    // that gravarComoLido inserts it. dsExcluir is set to 'S' only by that insert; an update does
    // not touch the stored mark.
    gravarComoLido(q, "Cliente", c.cdPessoa, colunasCliente(c), lido.cliente.isEmpty() ? std::nullopt : std::optional(lido.cliente),
                   {QStringLiteral("dsExcluir")}, {QStringLiteral("'S'")});
    // Without an address read the count is 0 and the insert path ignores it; `max` keeps the
    // expected number at 1 or more for the update. Identical addresses are all rewritten and so
    // stay identical.
    gravarComoLido(q, "Endereco", c.cdPessoa, colunasEndereco(c), lido.endereco, {QStringLiteral("cdEndereco")},
                   {QStringLiteral(":CODIGO")}, std::max(lido.enderecosIguais, 1));
    // The row of the other kind goes first, then the current kind's is written. For a company
    // turned into a person, P_Juridica is deleted as read and P_Fisica inserted; if the kind is
    // unchanged, the delete finds nothing.
    apagarDocumentoComoLido(q, !c.juridica, c.cdPessoa, c.juridica ? lido.fisica : lido.juridica);
    gravarComoLido(q, tabelaDocumento(c.juridica), c.cdPessoa, colunasDocumento(c, c.juridica),
                   c.juridica ? lido.juridica : lido.fisica);

    // In the same transaction as the guarded writes, so a refused alteration leaves no history of
    // a change that never happened.
    gravarSped(q, c.cdPessoa, antes, vetorSped(c), carimbo.dataNegocio);
}

// A record never read, or read as another customer, rests on nothing.
void exigirLido(const TRegistroCliente& c) {
    // Three things must hold: the snapshot was taken, it was taken for this very code, and the
    // customer existed then. Without them the guarded writes would compare against empty values
    // that mean nothing. Both forms of alterarCliente check this before any transaction is opened.
    const TLidoCliente& lido = c.lido;
    if (!lido.lido || lido.cdPessoa != c.cdPessoa || lido.pessoa.isEmpty())
        throw Excecao(mensagemClienteMudou(c.cdPessoa));
}

} // namespace

void alterarCliente(db::Conexao& conexao, const TRegistroCliente& c, const TVetorSped& antes,
                    const TCarimboCadastro& carimbo) {
    exigirLido(c);
    db::Transacao t(conexao);
    escreverAlteracao(conexao, c, antes, carimbo);
    t.confirmar();
}

TInclusaoCliente alterarCliente(db::Conexao& conexao, const TRegistroCliente& c, const TVetorSped& antes,
                                const TCarimboCadastro& carimbo, db::Operacao& operacao) {
    exigirLido(c);
    return incluirUmaVez(conexao, operacao, QStringLiteral("ALTERACAO_CLIENTE"), [&](const RegistrarInclusao& registrar) {
        // The key is written before the guarded updates. If an earlier attempt has already stored
        // this alteration, the snapshot no longer matches; with the guards first, the operator's
        // own save would be refused as another till's change. With the key first, it is recognised
        // as stored.
        registrar(c.cdPessoa);
        escreverAlteracao(conexao, c, antes, carimbo);
        return c.cdPessoa;
    });
}

QString mensagemClienteMudou(int cdPessoa) {
    return QStringLiteral("O cadastro do cliente %1 foi alterado ou excluído em outro caixa depois de aberto aqui; "
                          "nada foi gravado. Consulte o cliente de novo e refaça a alteração.")
        .arg(cdPessoa);
}

namespace {

// A pre-sale a till has loaded (its in-use mark set): the deletion never
// takes it with the customer.
const char* const CONDICAO_PREVENDA_EM_USO = "UPPER(RTRIM(COALESCE(dsEmUso, 'N'))) = 'S'";
// An open pre-sale of the customer, as the operator is asked about them.
const char* const CONDICAO_PREVENDA_ABERTA =
    "COALESCE(nrObjeto, 0) = 0 and UPPER(RTRIM(COALESCE(dsImpresso, 'N'))) In ('N', 'A')";

// A pre-sale of the customer (without equipment) loaded on a till: what the
// operator is told, naming the first and the till that holds it; empty when
// none is.
QString mensagemPrevendaEmUso(db::Query& q, int cdPessoa) {
    // Reports the lowest-numbered pre-sale in use, since one is enough to stop the deletion. It
    // runs twice there: before the deletes, and after them to find the ones they had to leave.
    q.setSQL(QStringLiteral("Select nrOrcamento, cdCaixaEmUso From Orcamento {NOLOCK} Where cdCliente = :CDPESSOA "
                            "and COALESCE(nrObjeto, 0) = 0 and ") +
             QLatin1String(CONDICAO_PREVENDA_EM_USO) + QStringLiteral(" Order By nrOrcamento"));
    q.param(QStringLiteral("CDPESSOA"), cdPessoa);
    q.open();
    if (q.eof()) return {};
    const int numero = q.campo(0).asInteger();
    // A NULL till reads as 0, and without a number above 0 the message says only "em outro caixa".
    const int caixa = q.campo(1).isNull() ? 0 : q.campo(1).asInteger();
    q.close();
    return QStringLiteral("A pré-venda %1 deste cliente está em uso %2. Termine ou cancele a venda nesse caixa e "
                          "exclua o cliente depois.")
        .arg(numero)
        .arg(caixa > 0 ? QStringLiteral("no caixa %1").arg(caixa) : QStringLiteral("em outro caixa"));
}

} // namespace

// Reads only. It can be called to ask the operator, and apagarCliente calls it again once the
// locks are held. `prevendasAbertas` is a number for the question, not an obstacle by itself, and
// `prevendasNovas` is left at its initial value because only the deletion can find it out.
TImpedimentosExclusao impedimentosExclusao(db::Conexao& conexao, int cdPessoa) {
    TImpedimentosExclusao r;
    db::Query q(conexao);
    // Every statement passed here must name :CDPESSOA. The query is closed after each test because
    // the same object runs the next one.
    auto existe = [&](const QString& sql) {
        q.setSQL(sql);
        q.param(QStringLiteral("CDPESSOA"), cdPessoa);
        q.open();
        const bool sim = !q.eof();
        q.close();
        return sim;
    };
    r.lancamentos = existe(QStringLiteral("Select dsLancamento From Lancto {NOLOCK} Where cdPessoa = :CDPESSOA"));
    r.equipamentos = existe(QStringLiteral("Select cdPessoa From Objeto {NOLOCK} Where cdPessoa = :CDPESSOA"));
    q.setSQL(QStringLiteral("Select Count(*) From Orcamento {NOLOCK} Where cdCliente = :CDPESSOA and ") +
             QLatin1String(CONDICAO_PREVENDA_ABERTA));
    q.param(QStringLiteral("CDPESSOA"), cdPessoa);
    q.open();
    r.prevendasAbertas = q.campo(0).asInteger();
    q.close();
    r.mensagemPrevendaEmUso = mensagemPrevendaEmUso(q, cdPessoa);
    return r;
}

namespace {

// The one definition of "must not be deleted", used inside the deletion and by both forms of
// excluirCliente; a new obstacle must be added here or the deletion would be committed in spite of
// it. Open pre-sales are not among them, as they may go with the customer.
bool exclusaoImpedida(const TImpedimentosExclusao& i) {
    return i.lancamentos || i.equipamentos || !i.mensagemPrevendaEmUso.isEmpty() || i.prevendasNovas > 0;
}

// The deletion's reads and writes in the open transaction; what it answers
// with an impediment set must be rolled back.
TImpedimentosExclusao apagarCliente(db::Conexao& conexao, int cdPessoa, std::optional<int> prevendasAceitas) {
    db::Query q(conexao);
    // The customer's row first: a store of another till that has looked at
    // the customer inside its transaction (exigirClienteNaGravacao) ends
    // before the deletion goes on, and one that has not yet waits for it and
    // then finds the customer gone. Taken before the tables below, in the
    // order the stores take them, so that neither waits for the other twice.
    travarClienteParaExclusao(conexao, cdPessoa);
    // Another till may have stored a sale (or an equipment) of the customer
    // since the operator was asked: no store of either passes this lock
    // until the deletion ends, and those under way are waited for.
    switch (conexao.motor()) {
    case db::Motor::PostgreSQL:
        // SHARE mode conflicts with the lock every insert, update or delete takes, so it waits for
        // writers under way and holds off new ones until the transaction ends; plain reads go on.
        conexao.executar(QStringLiteral("LOCK TABLE Lancto, Objeto IN SHARE MODE"));
        break;
    case db::Motor::SQLServer:
        for (const char* tabela : {"Lancto", "Objeto"}) {
            // The hints do the work here: TABLOCK takes the lock on the whole table and HOLDLOCK
            // keeps it to the end of the transaction. The condition 1 = 0 means that no row has to
            // be counted.
            q.setSQL(QStringLiteral("Select Count(*) From %1 WITH (TABLOCK, HOLDLOCK) Where 1 = 0")
                         .arg(QLatin1String(tabela)));
            q.open();
            q.close();
        }
        break;
    case db::Motor::SQLite:
        break;   // BEGIN IMMEDIATE holds the database
    }
    // What the operator was told may be out of date, so the obstacles are read again now that
    // nobody can add a sale or an equipment.
    TImpedimentosExclusao agora = impedimentosExclusao(conexao, cdPessoa);
    if (exclusaoImpedida(agora)) return agora;   // rolled back
    // A pre-sale a till loads meanwhile is left out (the delete waits for
    // the load's mark and reads the row again), and then stops the deletion.
    // The open ones first: only as many as the operator agreed to lose.
    if (prevendasAceitas) {
        // Only when the caller says how many open pre-sales were accepted is this separate delete
        // made; without a number, the delete below takes them with the others.
        q.setSQL(QStringLiteral("Delete From Orcamento Where cdCliente = :CDPESSOA and ") +
                 QLatin1String(CONDICAO_PREVENDA_ABERTA) + QStringLiteral(" and not ") +
                 QLatin1String(CONDICAO_PREVENDA_EM_USO));
        q.param(QStringLiteral("CDPESSOA"), cdPessoa);
        const int apagadas = q.execSQL();
        // The delete's own count is compared, so it covers exactly the rows removed. With 2
        // accepted and 3 deleted, `prevendasNovas` becomes 3, the full number now open and not the
        // excess, and the three come back with the rollback. Fewer than accepted is no obstacle.
        if (apagadas > *prevendasAceitas) {
            agora.prevendasNovas = apagadas;
            return agora;   // rolled back
        }
    }
    // Takes what remains without an equipment, whatever its printed mark, and leaves those in use.
    q.setSQL(QStringLiteral("Delete From Orcamento Where cdCliente = :CDPESSOA and COALESCE(nrObjeto, 0) = 0 and "
                            "not ") +
             QLatin1String(CONDICAO_PREVENDA_EM_USO));
    q.param(QStringLiteral("CDPESSOA"), cdPessoa);
    q.execSQL();
    // Read after the deletes on purpose: a pre-sale loaded between the first check and the delete
    // was skipped there and shows up only now.
    agora.mensagemPrevendaEmUso = mensagemPrevendaEmUso(q, cdPessoa);
    if (exclusaoImpedida(agora)) return agora;   // rolled back
    // Pessoa goes last, after the rows that carry its code, so no statement leaves one of these
    // rows pointing to a customer already removed.
    for (const char* tabela : {"P_Juridica", "P_Fisica", "Endereco", "Telefone", "PESSOA_ALT_SPED", "Cliente", "Pessoa"}) {
        q.setSQL(QStringLiteral("Delete From %1 Where cdPessoa = :CDPESSOA").arg(QLatin1String(tabela)));
        q.param(QStringLiteral("CDPESSOA"), cdPessoa);
        q.execSQL();
    }
    return agora;
}

// Raised inside the keyed deletion to roll it back, key included.
struct ExclusaoImpedida : std::exception {
    // Carries the reasons out through incluirUmaVez, whose handler for std::exception throws again
    // whatever is not an already stored key. It has to leave as an exception, since a normal
    // return there ends in a commit.
    TImpedimentosExclusao impedimentos;
};

} // namespace

TImpedimentosExclusao excluirCliente(db::Conexao& conexao, int cdPessoa, std::optional<int> prevendasAceitas) {
    db::Transacao t(conexao);
    const TImpedimentosExclusao agora = apagarCliente(conexao, cdPessoa, prevendasAceitas);
    // Some pre-sales may already be deleted when an obstacle is found. Leaving without confirming
    // undoes them, and the caller learns from the returned value that nothing was removed.
    if (!exclusaoImpedida(agora)) t.confirmar();
    return agora;
}

TInclusaoCliente excluirCliente(db::Conexao& conexao, int cdPessoa, db::Operacao& operacao,
                                TImpedimentosExclusao& impedimentos, std::optional<int> prevendasAceitas) {
    // Cleared first, so that a retry recognised as already stored, which never reaches the lines
    // that fill it, does not return with obstacles of an earlier call.
    impedimentos = {};
    try {
        return incluirUmaVez(conexao, operacao, QStringLiteral("EXCLUSAO_CLIENTE"),
                             [&](const RegistrarInclusao& registrar) {
                                 registrar(cdPessoa);
                                 // Returning the obstacles would let incluirUmaVez commit the key
                                 // and the deletes made so far; throwing undoes both.
                                 ExclusaoImpedida impedida;
                                 impedida.impedimentos = apagarCliente(conexao, cdPessoa, prevendasAceitas);
                                 if (exclusaoImpedida(impedida.impedimentos)) throw impedida;
                                 impedimentos = impedida.impedimentos;
                                 return cdPessoa;
                             });
    } catch (const ExclusaoImpedida& e) {
        // The key was undone with the rest, so the same `operacao` can be used again once the
        // obstacle is gone.
        impedimentos = e.impedimentos;
        return {TInclusaoCliente::Situacao::NaoGravada, 0, false};
    }
}

QString mensagemPrevendasNovas(int prevendas) {
    return QStringLiteral("Este cliente tem agora %1 pré-venda(s) em aberto (outro caixa fez pré-venda para ele depois "
                          "da pergunta). Nada foi excluído; exclua o cliente de novo para confirmar.")
        .arg(prevendas);
}

// --- single-field rules -----------------------------------------------------------------------

std::optional<QString> normalizarValor(const QString& t) {
    // Blank text becomes zero, while text that is no number gives an empty optional, so the caller
    // can tell an untouched box from a wrong entry.
    if (t.trimmed().isEmpty()) return QStringLiteral("0,00");
    // Rounded on the typed digits (1,005 is 1,01), never on the double
    // nearest them (1,00499…).
    const std::optional<QString> escrito = decimal::semMarcasBrasileiras(t.trimmed());
    return escrito ? decimal::arredondarTexto(*escrito, 2) : std::nullopt;
}

// Unlike normalizarValor it neither rounds nor reports a wrong entry: unreadable and blank text
// both give zero. The value passes from text to Currency without a double in between.
Currency valorDoTexto(const QString& texto) {
    const std::optional<QString> escrito = decimal::semMarcasBrasileiras(texto.trimmed());
    return (escrito ? Currency::deTexto(*escrito) : std::nullopt).value_or(Currency());
}

bool dataDigitadaAceita(const QString& texto) {
    // A text without any digit is taken as an empty date, which covers a mask showing only its
    // bars. With at least one digit the whole date must be valid: 31/02/2024 is refused.
    if (retornarSomenteNumeros(texto).isEmpty()) return true;
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy")).isValid();
}

QString conferirDiaVencimento(int regra, bool editando, bool segundo, const QString& dia1, const QString& dia2) {
    // Only "Data base" and "Dois vencimentos" take days of the month.
    if ((regra != 1 && regra != 3) || !editando) return {};
    // The second day exists only under rule 3, so leaving its box under rule 1 checks nothing.
    if (segundo && regra != 3) return {};
    bool ok1 = false;
    bool ok2 = false;
    const int d1 = dia1.trimmed().toInt(&ok1);
    const int d2 = dia2.trimmed().toInt(&ok2);
    const bool okSaindo = segundo ? ok2 : ok1;
    const int saindo = segundo ? d2 : d1;
    // Tested before the range, because unreadable text converts to 0 and would otherwise get the
    // message about zero.
    if (!okSaindo) return QStringLiteral("Digite o dia do vencimento, de 1 a 30.");
    if (saindo > 30 || saindo == 0)
        return segundo ? QStringLiteral("O dia do vencimento não pode ser \"ZERO\",nem maior do que o dia 30 de cada mês!")
                       : QStringLiteral("O dia do vencimento não pode ser \"ZERO\", nem maior do que o dia 30 de cada mês!");
    // Both boxes must hold a number before they are compared, so the first can be left while the
    // second is still blank. With 10 in both, whichever box is left gets this message.
    if (regra == 3 && ok1 && ok2 && d1 == d2) return QStringLiteral("As datas de vencimento não podem ser iguais!");
    return {};
}

// The card number is the customer's code followed by its modulo 11 check digit, so it can be made
// only when the code exists. Any character that is not a digit in the code is refused in the same
// way as a missing code.
QString numeroCartaoFidelidade(const QString& codigo) {
    const QString c = codigo.trimmed();
    if (c.isEmpty() || retornarSomenteNumeros(c) != c)
        throw Excecao(QStringLiteral("Grave o cliente antes de criar o número do cartão."));
    const QString numero = c + calcularDigitoModulo11(c);
    // Measured with the check digit included, so the code itself may have at most
    // TAMANHO_CARTAO_FIDELIDADE minus one digits.
    if (numero.size() > TAMANHO_CARTAO_FIDELIDADE)
        throw Excecao(QStringLiteral("O número do cartão deste cliente passaria de %1 algarismos.")
                          .arg(TAMANHO_CARTAO_FIDELIDADE));
    return numero;
}

QUrl urlDoMapa(const QString& endereco) {
    // The address is percent-encoded because an "&" in it would end the q parameter and cut the
    // search short; encoded, it travels as "%26".
    const QByteArray consulta = QByteArrayLiteral("f=q&source=s_q&hl=pt-BR&geocode=&q=") +
                                QUrl::toPercentEncoding(endereco) +
                                QByteArrayLiteral("&jsv=143c&sll=-23.186453,-46.884453"
                                                  "&sspn=0.478436,0.545883&g=&ie=UTF8&ct=clnk&cd=1");
    // fromEncoded takes the bytes as an address already encoded, which matches the step above.
    return QUrl::fromEncoded(QByteArrayLiteral("https://maps.google.com/maps?") + consulta);
}

QString enderecoDoMapa(const TLinhaCliente& l) {
    // Gives the form "Rua A, 10, Campinas-SP". A missing part leaves its separators in place, so
    // the text is meant for a search and not for printing.
    return l.valor(QStringLiteral("Endereco")) + QStringLiteral(", ") + l.valor(QStringLiteral("nrNumero")) +
           QStringLiteral(", ") + l.valor(QStringLiteral("Cidade")) + QStringLiteral("-") +
           l.valor(QStringLiteral("Estado"));
}
