#pragma once
// Users and permissions on the test database, for the tests of the
// permission look-ups and of the screens that ask for a password.

#include "core/Senha.h"
#include "core/TeclaEnter.h"
#include "tests/fixtures/ModuloDeTeste.h"

#include <QCoreApplication>
#include <QString>

class TesteComUsuarios : public TesteEmModulo {
protected:
    void SetUp() override {
        definirConfiguracaoSenha(TConfiguracaoSenha{});
        TesteEmModulo::SetUp();
    }
    void TearDown() override {
        TesteEmModulo::TearDown();
        redefinirConfiguracaoSenha();
        // Enter-as-Tab back off, as the application starts
        NaoProcessaMsg();
        QCoreApplication::processEvents();
    }

    // A statement without parameters (DDL).
    void ddl(const QString& sql) { modulo().conexao().executar(sql); }

    // A user whose password is stored scrambled as the login compares it.
    void usuario(const QString& nome, const QString& senha, int cdPessoa) {
        executar(QStringLiteral("INSERT INTO Senha (dsNome, dsSenha, cdPessoa) VALUES (:n, :s, :p)"),
                 {{"n", nome}, {"s", codificarSenha(senha, QStringLiteral("C"))}, {"p", cdPessoa}});
    }
    // A user with the stored password as given (or NULL).
    void usuarioComSenhaGravada(const QString& nome, const QVariant& dsSenha, int cdPessoa) {
        executar(QStringLiteral("INSERT INTO Senha (dsNome, dsSenha, cdPessoa) VALUES (:n, :s, :p)"),
                 {{"n", nome}, {"s", dsSenha}, {"p", cdPessoa}});
    }
    // One code of a user. `flags` gives dsIncluir, dsAlterar, dsExcluir,
    // dsVisualizar, dsImprimir and dsBaixa in that order, one character each;
    // '-' stands for an empty flag.
    void permissao(const QString& nome, const QString& tag, const char* flags = "---X--") {
        QString f[6];
        for (int i = 0; i < 6; ++i) f[i] = flags[i] == '-' ? QString() : QString(QLatin1Char(flags[i]));
        executar(QStringLiteral("INSERT INTO Permissao (dsNome, nrTag, dsIncluir, dsAlterar, dsExcluir, "
                                "dsVisualizar, dsImprimir, dsBaixa) VALUES (:n, :t, :i, :a, :e, :v, :m, :b)"),
                 {{"n", nome}, {"t", tag}, {"i", f[0]}, {"a", f[1]}, {"e", f[2]}, {"v", f[3]}, {"m", f[4]}, {"b", f[5]}});
    }
};
