/*
 * Works out the dates of preventive visits and stores them as open technical calls, beside the
 * lookups a contract form needs: technicians, equipment and other customers of a type. The dates
 * and the check for open calls come first, while the operator is still being asked. Both ways of
 * storing then go through escreverChamados, which checks again inside the transaction, so that
 * either all the visits are stored or none.
 */
#include "customers/ContratosClientes.h"

#include "core/ClienteNaGravacao.h"
#include "core/ComparacaoCodigos.h"
#include "core/NumeracaoMaxMaisUm.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"

std::vector<QDate> datasDasVisitas(int tipoCliente, int visitas, const QDate& inicio, const QDate& fim,
                                   const QDate& hoje) {
    std::vector<QDate> datas;
    if (visitas <= 0) return datas;
    if (tipoCliente == 2 || tipoCliente == 3) {
        // Starts at March of the current year and steps past `hoje`, which itself does not count:
        // on 15 May the first visit is 1 June, on 1 June it is 1 September, on 10 December it is 1
        // March of the next year.
        QDate d(hoje.year(), 3, 1);
        while (d <= hoje) d = d.addMonths(3);
        for (int i = 0; i < visitas; ++i, d = d.addMonths(3)) datas.push_back(d);
        return datas;
    }
    // Whole days only, the remainder is dropped; the early return above keeps the divisor
    // positive. From 10 January to 10 July with 3 visits the step is 60 days. 10 January plus 60
    // falls in March and becomes 1 March, and the next steps start from there, giving 1 April and
    // 1 May.
    const qint64 intervalo = inicio.daysTo(fim) / visitas;
    QDate corrente = inicio;
    for (int i = 0; i < visitas; ++i) {
        const QDate somada = corrente.addDays(intervalo);
        corrente = QDate(somada.year(), somada.month(), 1);
        datas.push_back(corrente > fim ? fim : corrente);
    }
    return datas;
}

bool possuiChamadosAbertos(db::Conexao& conexao, int cdPessoa) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select C.cdChamado From Chamado C {NOLOCK} Where C.cdPessoa = :CDPESSOA and ") +
             statusSql(QStringLiteral("C.dsStatus"), {"A"}) + QStringLiteral(" and ") + codigoSql(QStringLiteral("C.dsTipo"), {"P"}) + QStringLiteral(" and C.cdPessoa_1 In (Select F.cdPessoa From "
                            "Funcionario F {NOLOCK})"));
    q.param(QStringLiteral("CDPESSOA"), cdPessoa);
    q.open();
    // One row is enough for the answer, so none is read.
    return !q.eof();
}

std::vector<TClienteDoTipo> outrosClientesDoTipo(db::Conexao& conexao, int cdTipo, int cdPessoa) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select C.cdPessoa, P.nmPessoa, C.cdCodigo From Cliente C {NOLOCK} Inner Join Pessoa P "
                            "{NOLOCK} On P.cdPessoa = C.cdPessoa Where C.cdCodigo = :TIPO and C.cdPessoa <> :CDPESSOA "
                            "Order By C.cdPessoa"));
    q.param(QStringLiteral("TIPO"), cdTipo);
    q.param(QStringLiteral("CDPESSOA"), cdPessoa);
    q.open();
    std::vector<TClienteDoTipo> lista;
    for (; !q.eof(); q.next())
        lista.push_back({q.campo(0).asInteger(), q.campo(1).asString().trimmed(), q.campo(2).asInteger()});
    return lista;
}

namespace {

// The visits' writes, in the open transaction.
void escreverChamados(db::Conexao& conexao, const std::vector<TVisitasDoCliente>& visitas) {
    db::Query q(conexao);
    // Each customer's row held first: one deleted by another till since the
    // visits were prepared stores none of them.
    for (const TVisitasDoCliente& v : visitas) exigirClienteNaGravacao(conexao, v.cdPessoa, v.nome);
    // Taken once for the whole batch: the inserts below expect the numbering already locked and do
    // not lock it themselves.
    bloquearNumeracoes(q, {QStringLiteral("Chamado")});
    // Under the lock every other till's calls are committed or wait for it.
    for (const TVisitasDoCliente& v : visitas)
        if (v.semChamadosAbertos && possuiChamadosAbertos(conexao, v.cdPessoa))
            throw Excecao(mensagemChamadosDeOutroCaixa(v.nome));
    // Writing starts only after every customer has passed both checks above.
    for (const TVisitasDoCliente& v : visitas) {
        for (const QDate& dia : v.datas) {
            inserirComMaxMaisUmJaBloqueada(
                q, QStringLiteral("Chamado"), QStringLiteral("cdChamado"),
                QStringLiteral("dsStatus, dsTipo, dtData, dsCausa, cdPessoa, cdPessoa_1, hrmarcada, dsContato"),
                QStringLiteral("'A', 'P', :DATA, 'Visita preventiva', :CDPESSOA, :TECNICO, '8:00:00', :CONTATO"),
                [&](db::Query& x) {
                    x.param(QStringLiteral("DATA"), dia);
                    x.param(QStringLiteral("CDPESSOA"), v.cdPessoa);
                    x.param(QStringLiteral("TECNICO"), v.cdTecnico);
                    x.param(QStringLiteral("CONTATO"), v.nome.left(20));
                });
        }
    }
}

} // namespace

void gravarChamados(db::Conexao& conexao, const std::vector<TVisitasDoCliente>& visitas) {
    // An exception from the writes leaves before `confirmar`, so the transaction is not committed.
    db::Transacao t(conexao);
    escreverChamados(conexao, visitas);
    t.confirmar();
}

TInclusaoCliente abrirChamadosUmaVez(db::Conexao& conexao, const std::vector<TVisitasDoCliente>& visitas,
                                     db::Operacao& operacao) {
    // With no visits there is no first customer, and the reference is 0.
    const int referencia = visitas.empty() ? 0 : visitas.front().cdPessoa;
    return incluirUmaVez(conexao, operacao, QStringLiteral("CHAMADOS"), [&](const RegistrarInclusao& registrar) {
        // Registered ahead of the calls and inside the same keyed write, so the key and the visits
        // are stored together.
        registrar(referencia);
        escreverChamados(conexao, visitas);
        return referencia;
    });
}

QString aberturaDosChamados(const std::vector<TVisitasDoCliente>& visitas) {
    QString texto = QStringLiteral("a abertura dos chamados técnicos");
    if (visitas.empty()) return texto;
    texto += QStringLiteral(" do cliente ") + visitas.front().nome.trimmed();
    // The first customer is named and the rest are counted: three entries read as the first and
    // "mais 2".
    if (visitas.size() > 1)
        texto += QStringLiteral(" e de mais %1 cliente(s)").arg(visitas.size() - 1);
    return texto;
}

std::vector<TTecnico> listarTecnicos(db::Conexao& conexao) {
    // The role is compared here, upper-cased as every name the program
    // compares: SQLite's UPPER leaves accented letters alone («Técnico»).
    static const QStringList CARGOS{QStringLiteral("VENDEDOR"), QStringLiteral("CAIXA"), QStringLiteral("MECANICO"),
                                    QStringLiteral("TÉCNICO"), QStringLiteral("TECNICO")};
    db::Query q(conexao);
    // A null `dsAtivo` counts as 'N', so such an employee is left out. The role is selected only
    // for the comparison in the loop.
    q.setSQL(QStringLiteral("Select P.nmPessoa, P.cdPessoa, G.nmCargo From Pessoa P {NOLOCK} Inner Join Funcionario F "
                            "{NOLOCK} On F.cdPessoa = P.cdPessoa Inner Join Cargo G {NOLOCK} On G.cdCargo = F.cdCargo "
                            "Where UPPER(RTRIM(P.Ser)) = 'U' and UPPER(RTRIM(COALESCE(P.dsAtivo, 'N'))) = 'S' Order By P.nmPessoa"));
    q.open();
    std::vector<TTecnico> lista;
    for (; !q.eof(); q.next())
        if (CARGOS.contains(codigoParaComparar(q.campo(2).asString())))
            lista.push_back({q.campo(0).asString().trimmed(), q.campo(1).asInteger()});
    return lista;
}

std::vector<TEquipamento> listarEquipamentos(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select dsModelo, nrObjeto From Objeto {NOLOCK} Order By nrObjeto"));
    q.open();
    std::vector<TEquipamento> lista;
    for (; !q.eof(); q.next()) lista.push_back({q.campo(0).asString().trimmed(), q.campo(1).asInteger()});
    return lista;
}

QString mensagemChamadosDeOutroCaixa(const QString& nome) {
    return QStringLiteral("Outro caixa abriu chamados para o cliente ") + nome +
           QStringLiteral(" enquanto estes eram preparados; nada foi gravado. Confira os chamados e abra de novo se "
                          "precisar.");
}
