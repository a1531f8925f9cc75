#pragma once
// Base of the tests of the person data-access classes: DModulo on the test
// database (see ModuloDeTeste) plus a writer of the person rows they need.

#include "tests/fixtures/ModuloDeTeste.h"

class PessoasEmBanco : public TesteEmModulo {
protected:
    void inserirPessoa(int cd, const QString& nome, const QString& ser, const QString& existir,
                       const QString& ativo = QStringLiteral("S")) {
        executar(QStringLiteral("insert into Pessoa (cdPessoa, nmPessoa, Ser, existir, dsAtivo) "
                                "values (:cd, :nome, :ser, :existir, :ativo)"),
                 {{"cd", cd}, {"nome", nome}, {"ser", ser}, {"existir", existir}, {"ativo", ativo}});
    }
};
