#!/bin/sh
# Makes freehep-drawing.swf and freehep-tags.swf with FreeHEP's SWF library,
# a real SWF writer (freehep/Shapes.java says what each holds). Needs
# Debian's default-jdk-headless and libfreehep-graphicsio-swf-java with the
# FreeHEP libraries it uses (libfreehep-graphicsio-java,
# libfreehep-graphicsbase-java, libfreehep-graphics2d-java,
# libfreehep-io-java, libfreehep-util-java).
set -eu
cd "$(dirname "$0")"
classes=$(mktemp -d)
trap 'rm -rf "$classes"' EXIT
path=""
for jar in graphicsio-swf graphicsio graphicsbase graphics2d io util; do
  path="$path:/usr/share/java/freehep-$jar.jar"
done
javac -d "$classes" -cp "$path" freehep/Shapes.java
java -cp "$classes$path" Shapes freehep-drawing.swf freehep-tags.swf
