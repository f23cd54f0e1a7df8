#!/usr/bin/env bash
# Builds the template database: a new database in WIN1253, dialect 3, holding
# the base schema. Usage: make-template.sh <output.fdb> <schema.sql>...
set -euo pipefail
out=$1
shift
tmp="$out.tmp"
rm -f "$tmp"
mkdir -p "$(dirname "$out")"
{
  echo "SET NAMES UTF8;"
  echo "SET SQL DIALECT 3;"
  echo "CREATE DATABASE '$tmp' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1253;"
  echo "SET AUTODDL ON;"
  for f in "$@"; do
    echo "INPUT '$f';"
  done
  echo "COMMIT;"
} >"$out.sql"
isql-fb -user SYSDBA -q -bail -i "$out.sql"
chmod 0644 "$tmp"
mv -f "$tmp" "$out"
rm -f "$out.sql"
