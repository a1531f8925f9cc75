#pragma once
// Base of the tests of the person data-access classes: a data module whose
// main connection is opened on the test database and set as DModulo while
// the test runs, plus small writers of the rows the tests need.

#include "core/DataModulo.h"
#include "platform/db/Query.h"
#include "tests/fixtures/BancoDeTeste.h"

#include <QDateTime>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>

class PessoasEmBanco : public TesteEmBanco {
protected:
    void SetUp() override {
        TesteEmBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        modulo = std::make_unique<TDModulo>();
        modulo->Conexao.definirStringConexao(banco().stringConexao());
        modulo->Conexao.abrir();
        anterior = DModulo;
        DModulo = modulo.get();
    }
    void TearDown() override {
        if (modulo) DModulo = anterior;
        modulo.reset();
        TesteEmBanco::TearDown();
    }

    // Runs a statement with named parameters on DModulo->Conexao.
    void executar(const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> parametros = {}) {
        db::Query q(modulo->Conexao);
        q.setSQL(sql);
        for (const auto& [nome, valor] : parametros) {
            const QString n = QString::fromUtf8(nome);
            switch (valor.typeId()) {
            case QMetaType::QDateTime: q.param(n, valor.toDateTime()); break;
            case QMetaType::QDate: q.param(n, valor.toDate()); break;
            default: q.param(n, valor);
            }
        }
        q.execSQL();
    }

    void inserirPessoa(int cd, const QString& nome, const QString& ser, const QString& existir,
                       const QString& ativo = QStringLiteral("S")) {
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) "
                                "values (:cd, :nome, :ser, :existir, :ativo)"),
                 {{"cd", cd}, {"nome", nome}, {"ser", ser}, {"existir", existir}, {"ativo", ativo}});
    }

    std::unique_ptr<TDModulo> modulo;
    TDModulo* anterior = nullptr;
};
