-- The sprite scene drawn by LOVE the way a new user would: one image
-- holding the animation's frames, one quad per frame, one draw call per
-- sprite each frame. Arguments: count, sprite width, sprite height,
-- frames to time. Prints "fps <value>" and quits.
local count, width, height, timed = 5000, 26, 37, 300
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
