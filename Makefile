# The commands of the README: `make run` starts the program, `make test` builds and runs every test,
# `make install` and `make package` install it or build its Debian package.
# `make format` formats the tracked C++ files with .clang-format; `make format-check` lists
# the files it would change (not part of `make test` yet).
# All of them install missing Debian packages first, so a fresh Debian 12 machine needs nothing by hand.

BUILD ?= build
JOBS  ?= $(shell nproc)
DEBS  := cmake g++ make pkg-config qt6-base-dev qt6-translations-l10n libgtest-dev googletest \
         lhasa liblhasa-dev libarchive-tools 7zip jlha-utils unar \
         clang libclang-rt-14-dev clang-format lld xvfb xauth openbox x11-utils fonts-ipafont-mincho fonts-ipafont-gothic \
         groff-base desktop-file-utils appstream dpkg-dev file

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# The threaded tests once more, built by clang with ThreadSanitizer in their own tree:
# the pool and its ordered work, the writer, the walk and the commands that use them.
TSAN_BUILD ?= build-tsan
TSAN_TESTS := thread_pool_test bounded_queue_test ordered_work_test writer_test \
              file_selection_test archive_commands_test archive_update_test

.PHONY: deps configure build test tsan run install package format format-check

deps:
	@missing=$$(for p in $(DEBS); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "installing:" $$missing; \
	    $(SUDO) apt-get update -q && \
	    DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) $(if $(PREFIX),-DCMAKE_INSTALL_PREFIX=$(PREFIX))

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DCMAKE_C_FLAGS="-fsanitize=thread -O1" -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" \
	    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	for t in $(TSAN_TESTS); do \
	    echo "== $$t (ThreadSanitizer)"; \
	    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" QT_QPA_PLATFORM=offscreen \
	        $(TSAN_BUILD)/tests/$$t --gtest_brief=1 || exit 1; \
	done

run: build
	$(BUILD)/bin/velmora

install: build
	cmake --install $(BUILD)

# The Debian package velmora_<version>-1_<arch>.deb in $(BUILD), for `apt-get install ./...`.
package: build
	cd $(BUILD) && cpack -G DEB

CXX_FILES = $(shell git ls-files '*.cpp' '*.h')

format: deps
	clang-format -i $(CXX_FILES)

# Each file clang-format would change, with the number of its lines that would change.
format-check: deps
	@status=0; for f in $(CXX_FILES); do \
	    n=$$(clang-format "$$f" | diff "$$f" - | grep -c '^<'); \
	    if [ "$$n" -gt 0 ]; then echo "$$f: $$n lines"; status=1; fi; done; exit $$status
