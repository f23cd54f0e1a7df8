#pragma once

class QString;

// A column that holds a password digest, its salt or a secret key, by its name
// (an alias before a "." ignored): the one rule that keeps such a column out of
// every search list and every grid.
bool IsSecretColumn(const QString &name);
