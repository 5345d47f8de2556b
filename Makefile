# Set-up, build, run and test. `make run` and `make test` install what is
# missing first (Debian, via tools/install-deps.sh).

BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= 2

.PHONY: all deps configure build run test bench package format clean

all: build

deps:
	@./tools/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE); \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ] && [ -z "$${QT_QPA_PLATFORM:-}" ]; then \
		echo "No display here, so the window can't open. Building an example form instead:"; \
		echo "  $(BUILD_DIR)/tools/mailvane-gen --script $(BUILD_DIR)/contact.php --to webmaster@example.com"; \
		./$(BUILD_DIR)/tools/mailvane-gen --script $(BUILD_DIR)/contact.php --to webmaster@example.com && \
		echo "(snippet above; handler script in $(BUILD_DIR)/contact.php)"; \
		echo "Run 'make run' from a desktop session, or 'xvfb-run -a $(BUILD_DIR)/app/mailvane', for the window."; \
	else \
		./$(BUILD_DIR)/app/mailvane; \
	fi

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The Debian package: $(BUILD_DIR)/mailvane_<version>_<arch>.deb.
package: build
	cd $(BUILD_DIR) && cpack -G DEB -B $(CURDIR)/$(BUILD_DIR)/cpack
	mv $(BUILD_DIR)/cpack/mailvane_*.deb $(BUILD_DIR)/

bench: build
	./bench/run.sh $(BUILD_DIR)

format:
	find app branding bench generator platform selfimage tests tools \
		\( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

clean:
	rm -rf $(BUILD_DIR)
