-- The sprite scene drawn by LOVE the way a new user would: one image
-- holding the animation's frames, one quad per frame, one draw call per
-- sprite each frame. Arguments: count, sprite width, sprite height,
-- frames to time, and "stock" to keep LOVE's own frame loop (which sleeps
-- a millisecond every frame). Prints "fps <value>" and quits.
local count, width, height, timed = 5000, 26, 37, 300
local stock = false
local warm = 30
local frames = 4
local image, quads, xs, ys, phase
local frame, started = 0, 0

-- The same positions as the runner's room (bench/sprites/run.py).
local function positions(n, w, h)
    local state = 12345
    local function next()
        state = (state * 1103515245 + 12345) % 2147483648
        return state
    end
    local px, py, ph = {}, {}, {}
    for i = 1, n do
        px[i] = next() % (800 - w + 1)
        py[i] = next() % (600 - h + 1)
        ph[i] = (i - 1) % frames
    end
    return px, py, ph
end

-- Each frame an ellipse inscribed in the frame on a transparent ground,
-- each a little darker than the one before, as the runner's placeholder
-- art is made.
local function atlas(w, h)
    local data = love.image.newImageData(w * frames, h)
    local rx, ry = w / 2, h / 2
    for f = 0, frames - 1 do
        local shade = 1 - 0.5 * f / math.max(frames - 1, 1)
        for y = 0, h - 1 do
            for x = 0, w - 1 do
                local dx, dy = (x + 0.5 - rx) / rx, (y + 0.5 - ry) / ry
                if dx * dx + dy * dy <= 1 then
                    data:setPixel(f * w + x, y, shade, 0, 0, 1)
                end
            end
        end
    end
    return love.graphics.newImage(data)
end

function love.load(args)
    count = tonumber(args[1]) or count
    width = tonumber(args[2]) or width
    height = tonumber(args[3]) or height
    timed = tonumber(args[4]) or timed
    stock = args[5] == "stock"
    love.graphics.setDefaultFilter("nearest", "nearest")
    image = atlas(width, height)
    quads = {}
    for f = 0, frames - 1 do
        quads[f] = love.graphics.newQuad(f * width, 0, width, height, image:getDimensions())
    end
    xs, ys, phase = positions(count, width, height)
end

function love.update()
    frame = frame + 1
    if frame == warm then
        started = love.timer.getTime()
    elseif frame == warm + timed then
        io.write(string.format("fps %.2f\n", timed / (love.timer.getTime() - started)))
        io.flush()
        love.event.quit()
    end
end

function love.draw()
    for i = 1, count do
        love.graphics.draw(image, quads[(phase[i] + frame) % frames], xs[i], ys[i])
    end
end

-- LOVE's frame loop without its 1 ms sleep: the throughput of the drawing
-- itself, as the runner's uncapped room measures its own. With "stock" the
-- default loop runs instead, for comparison.
local stockRun = love.run
function love.run()
    local parsed = love.arg.parseGameArguments(arg)
    if parsed[5] == "stock" then
        return stockRun()
    end
    love.load(parsed, arg)
    love.timer.step()
    return function()
        love.event.pump()
        for name, a, b, c, d, e, f in love.event.poll() do
            if name == "quit" then
                return a or 0
            end
            love.handlers[name](a, b, c, d, e, f)
        end
        love.update(love.timer.step())
        if love.graphics.isActive() then
            love.graphics.origin()
            love.graphics.clear(love.graphics.getBackgroundColor())
            love.draw()
            love.graphics.present()
        end
    end
end
